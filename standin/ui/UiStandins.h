#pragma once

namespace quillfen::standin {

class Host;
class Clipboard;
class CommonDialogs;
class ControlFactory;
class DialogHost;
class PictureLoader;

// The dialog, control, common-dialog, clipboard and picture stand-ins a host
// carries, for tests and the scenario player.
DialogHost& DialogsOf(Host& host);
ControlFactory& ControlsOf(Host& host);
CommonDialogs& CommonDialogsOf(Host& host);
Clipboard& ClipboardOf(Host& host);
PictureLoader& ImagesOf(Host& host);

}  // namespace quillfen::standin
