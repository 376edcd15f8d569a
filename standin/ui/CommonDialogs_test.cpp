/*
 * Drives ui::CommonDialog through the queued answers of CommonDialogs. It checks what each dialog
 * returns, what was asked of it, and where a save dialog opened. It also covers cancels, overwrite
 * questions, long paths and answers left unused. The fixture swaps only the dialog service into
 * the installed platform services and puts the saved ones back afterwards.
 */
#include "standin/ui/CommonDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Platform.h"
#include "platform/ui/CommonDialog.h"
#include "runtime/VbError.h"
#include "standin/ScriptFailure.h"

namespace quillfen::standin {
namespace {

class CommonDialogsTest : public ::testing::Test {
protected:
    // A copy of the current services is changed, so every other service stays as it was. TearDown
    // reinstalls the saved copy for later tests.
    void SetUp() override {
        saved_ = platform::Current();
        platform::Services s = saved_;
        s.commonDialogs = &dialogs_;
        platform::Install(s);
    }
    void TearDown() override { platform::Install(saved_); }

    platform::Services saved_;
    CommonDialogs dialogs_;
    ui::CommonDialog dlg_;
};

// There are six description and pattern pairs, and the filter index counts pairs from 1, so png is
// 5. The trailing bar closes the last pair.
constexpr const char* kFilter =
    "Windows Bitmap|*.bmp|Enhanced Metafile|*.emf|Graphics Interchange Format|*.gif|"
    "Joint Photographic Experts Group|*.jpg|Portable Network Graphics|*.png|Tag Image File Format|*.tif|";

TEST_F(CommonDialogsTest, FontChoiceIsReadBackAndCancelRaises32755WhenAsked) {
    // With CancelError set, a cancel raises the cancelled error. Flags, Min and Max are passed
    // into the recorded request, which is checked below.
    dlg_.CancelError = true;
    dlg_.Flags = 3;
    dlg_.FontName = "Tahoma";
    dlg_.FontSize = 8;
    dlg_.Min = 8;
    dlg_.Max = 72;
    dialogs_.QueueFont(ui::FontChoice{"Arial", 10.5f, true, false});
    dlg_.ShowFont();
    EXPECT_EQ(dlg_.FontName, "Arial");
    EXPECT_FLOAT_EQ(dlg_.FontSize, 10.5f);
    EXPECT_TRUE(dlg_.FontBold);
    ASSERT_EQ(dialogs_.FontRequests().size(), 1u);
    EXPECT_EQ(dialogs_.FontRequests()[0].flags, 3);
    EXPECT_EQ(dialogs_.FontRequests()[0].maxSize, 72);

    // The cancel raises and leaves FontName as the previous choice set it, "Arial".
    dialogs_.QueueFont(std::nullopt);
    try {
        dlg_.ShowFont();
        FAIL() << "cancel did not raise";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number(), vberr::kCancelled);
    }
    EXPECT_EQ(dlg_.FontName, "Arial");
}

// Without CancelError, a cancelled colour dialog leaves Color untouched, while an answer replaces
// it.
TEST_F(CommonDialogsTest, ColourCancelWithoutCancelErrorKeepsTheGivenColour) {
    dlg_.Flags = 5;
    dlg_.Color = 0x123456;
    dialogs_.QueueColor(std::nullopt);
    dlg_.ShowColor();
    EXPECT_EQ(dlg_.Color, 0x123456);
    dialogs_.QueueColor(0xFF);
    dlg_.ShowColor();
    EXPECT_EQ(dlg_.Color, 0xFF);
}

TEST_F(CommonDialogsTest, SaveAnswersPickTheFilterOfTheTypeAndAddItsExtension) {
    struct Case {
        SaveFileAnswer answer;
        long index;
        const char* file;
    };
    // "/tmp/chart" with no type keeps index 5 and gains ".png". Type "jpg" matches the fourth
    // pattern and gains ".jpg". "TIF" matches the sixth pattern without regard to case, but the
    // name already ends in ".bmp", so no extension is added.
    const std::vector<Case> cases = {
        {{"/tmp/chart", ""}, 5, "/tmp/chart.png"},
        {{"/tmp/chart", "jpg"}, 4, "/tmp/chart.jpg"},
        {{"/tmp/chart.bmp", "TIF"}, 6, "/tmp/chart.bmp"},
    };
    for (const auto& c : cases) {
        dlg_ = ui::CommonDialog();
        dlg_.CancelError = true;
        dlg_.Filter = kFilter;
        dlg_.FilterIndex = 5;
        dlg_.DefaultExt = "png";
        dialogs_.QueueSaveFile(c.answer);
        dlg_.ShowSave();
        EXPECT_EQ(dlg_.FilterIndex, c.index) << c.answer.path << " " << c.answer.type;
        EXPECT_EQ(dlg_.FileName, c.file);
    }
    // "svg" matches no pattern in the filter, so the script fails.
    dialogs_.QueueSaveFile(SaveFileAnswer{"/tmp/x", "svg"});
    EXPECT_THROW(dlg_.ShowSave(), ScriptFailure);
}

TEST_F(CommonDialogsTest, SaveOverAnExistingFileIsConfirmedInTheDialog) {
    const auto dir = std::filesystem::temp_directory_path() / ("qf_cd_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "flowchart.png";
    std::ofstream(file) << "x";
    dlg_.Filter = kFilter;
    dlg_.FilterIndex = 5;
    // Flags 2 asks before replacing a file. Because the file exists, its path is recorded as an
    // overwrite question.
    dlg_.Flags = 2;
    dialogs_.QueueSaveFile(SaveFileAnswer{file.string(), ""});
    dlg_.ShowSave();
    EXPECT_EQ(dialogs_.OverwriteQuestions(), std::vector<std::string>{file.string()});
    std::filesystem::remove_all(dir);
}

// The dialog opens in the proposed name's folder; where that is missing, in
// the initial folder, else the current one, with the name alone. An answer
// without a path saves under what the dialog shows.
TEST_F(CommonDialogsTest, ASaveDialogOpensWhereTheProposedFolderIsOrElseInTheInitialOne) {
    const auto dir = std::filesystem::temp_directory_path() / ("qf_cd_open_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "mine");
    const std::string root = dir.string();
    const std::string here = std::filesystem::current_path().string();
    // Traced in order, the cases are: the folder exists and is opened; the folder is missing, so
    // the initial folder opens with the bare name; both are missing, so the current folder opens;
    // a bare name opens the initial folder; a name ending in a slash leaves the name box empty, so
    // nothing is saved.
    const struct {
        std::string initDir;
        std::string fileName;
        std::string folder;
        std::string saved;
    } cases[] = {
        {root + "/", root + "/mine/flowchart", root + "/mine", root + "/mine/flowchart.png"},
        {root + "/", root + "/missing/flowchart", root + "/", root + "/flowchart.png"},
        {root + "/gone/", root + "/missing/flowchart", here, here + "/flowchart.png"},
        {root + "/", "flowchart", root + "/", root + "/flowchart.png"},
        {root + "/", root + "/missing/", root + "/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        dlg_ = ui::CommonDialog();
        dlg_.Filter = kFilter;
        dlg_.FilterIndex = 5;
        dlg_.InitDir = c.initDir;
        dlg_.FileName = c.fileName;
        // An empty path saves under the folder and name the dialog shows.
        dialogs_.QueueSaveFile(SaveFileAnswer{"", ""});
        dlg_.ShowSave();
        EXPECT_EQ(dialogs_.SaveViews().back().folder, c.folder);
        EXPECT_EQ(dlg_.FileName, c.saved);
    }
    // Opening a dialog never creates the folders it was pointed at.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
    std::filesystem::remove_all(dir);
}

// The dialog's buffer holds 259 characters and the closing nul; a longer
// path is the dialog's own refusal, never a file system failure.
TEST_F(CommonDialogsTest, APathLongerThanTheDialogsBufferIsRefusedByTheDialog) {
    const std::string folder = "/tmp/";
    // "/tmp/" plus 250 characters plus ".png" is 259 characters and is accepted, while 251
    // characters gives 260 and is refused. 300 characters with no extension is measured after
    // ".png" is added. 250 "é" is 509 bytes but 259 characters, so it is accepted.
    const struct {
        std::string path;
        bool refused;
    } cases[] = {
        {folder + std::string(250, 'x') + ".png", false},  // 259 characters
        {folder + std::string(251, 'x') + ".png", true},
        {folder + std::string(300, 'x'), true},            // the extension added first
        {folder + [] { std::string s; for (int i = 0; i < 250; ++i) s += "\u00e9"; return s; }() + ".png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.size());
        dlg_ = ui::CommonDialog();
        dlg_.Filter = kFilter;
        dlg_.FilterIndex = 5;
        dlg_.Flags = 2;  // asks before replacing: looks the name up
        dialogs_.QueueSaveFile(SaveFileAnswer{c.path, ""});
        try {
            dlg_.ShowSave();
            EXPECT_FALSE(c.refused);
        } catch (const VbError& e) {
            EXPECT_TRUE(c.refused);
            EXPECT_EQ(e.Number(), 20476);
            EXPECT_EQ(e.Description(), "The buffer at which the member lpstrFile points is too small");
        }
    }
    // Refused paths still use up their answers, because the answer is taken from the queue before
    // the length is checked.
    EXPECT_TRUE(dialogs_.Leftovers().empty());
}

TEST_F(CommonDialogsTest, AnUnansweredDialogFailsAndUnusedAnswersAreLeftOver) {
    // No colour answer is queued, so showing the colour dialog fails. The queued save cancel is
    // then used up and, with CancelError set, raises, which leaves only the font answer.
    EXPECT_THROW(dlg_.ShowColor(), ScriptFailure);
    dialogs_.QueueSaveFile(std::nullopt);
    dialogs_.QueueFont(std::nullopt);
    EXPECT_EQ(dialogs_.Leftovers().size(), 2u);
    dlg_.CancelError = true;
    EXPECT_THROW(dlg_.ShowSave(), VbError);
    EXPECT_EQ(dialogs_.Leftovers().size(), 1u);
}

}  // namespace
}  // namespace quillfen::standin
