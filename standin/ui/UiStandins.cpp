#include "standin/ui/UiStandins.h"

#include "standin/Host.h"
#include "standin/pictures/Clipboard.h"
#include "standin/decoding/PictureLoader.h"
#include "standin/ui/CommonDialogs.h"
#include "standin/ui/ControlFactory.h"
#include "standin/ui/DialogHost.h"

namespace quillfen::standin {

DialogHost& DialogsOf(Host& host) { return dynamic_cast<DialogHost&>(*host.Services().dialogs); }
ControlFactory& ControlsOf(Host& host) { return dynamic_cast<ControlFactory&>(*host.Services().controls); }
CommonDialogs& CommonDialogsOf(Host& host) { return dynamic_cast<CommonDialogs&>(*host.Services().commonDialogs); }
Clipboard& ClipboardOf(Host& host) { return dynamic_cast<Clipboard&>(*host.Services().clipboard); }
PictureLoader& ImagesOf(Host& host) { return dynamic_cast<PictureLoader&>(*host.Services().images); }

}  // namespace quillfen::standin
