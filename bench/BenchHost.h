#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "standin/session/HostSession.h"

namespace quillfen {
class dsrConnect;
namespace standin {
class Host;
}
}  // namespace quillfen

namespace quillfen::bench {

// A fresh stand-in host with the add-in connected, as `quillfen run` makes
// it, with folders of its own under a temporary directory; the user's side
// (typing a chain, restyling, exporting) is driven through the ribbon and
// scripted dialogs as a scenario drives it.
class BenchHost {
public:
    // `version`: the host's version string ("16.0", or "11.0" for a host
    // before the second-generation text frames).
    explicit BenchHost(const std::string& version = "16.0");
    ~BenchHost();
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;

    standin::Host& Host() { return *host_; }

    // Starts a run at the default start cell.
    void Start();
    // Types the k-th entry of the chain (k from 1): every fifth a decision.
    void Enter(int k);
    // The user pastes a block of rows (each a list of cells, rows of
    // different lengths leave the rest blank) at the active cell: one change.
    void Paste(const std::vector<std::vector<std::string>>& rows);
    // Ends the run with an End terminator.
    void Stop();
    // Start, the first n entries, Stop.
    void Chain(int n);
    // The chain's first n entry texts written down column B from row 2, as
    // text already on the sheet before the wizard (no run is going).
    void WriteEntries(int n);
    // The Flowchart Wizard read the sheet and OK drew the whole chart.
    void RunWizard();
    // The style wizard gives every symbol one shape style and every flow line
    // one line style; `alternate` picks the other pair of styles.
    void Restyle(bool alternate);
    // Export as Picture of the flowchart to a PNG file; returns the file's
    // size, 0 when nothing was written.
    std::uintmax_t ExportPng();
    // The user clicks the command with this word (ribbon id without its
    // prefix, e.g. "ApplyStyles"); raises when it did not run.
    void Click(const std::string& command) { Press(command); }
    // The shape selection tool lists the sheet's shapes and is cancelled.
    void SelectShapesAndCancel();
    // What went wrong so far (unscripted dialogs, message boxes shown);
    // empty when nothing did.
    std::string Trouble();
    // The number of shapes on the active sheet.
    long ShapeCount();

    static std::string EntryText(int k);

private:
    void Press(const std::string& command);

    std::filesystem::path root_;
    std::unique_ptr<standin::Host> host_;
    std::unique_ptr<dsrConnect> addIn_;
    std::unique_ptr<standin::HostSession> session_;
};

}  // namespace quillfen::bench
