#pragma once

#include "platform/excel/PageSetup.h"

namespace quillfen::standin {

class Application;

// A sheet's page set-up; paper sizes the printer does not offer are refused.
// Faults: "PageSetup.PaperSize", "PageSetup.Orientation", "PageSetup.Margins".
class PageSetup : public excel::PageSetup {
public:
    explicit PageSetup(Application& app);
    long PaperSize() override { return paperSize_; }
    void SetPaperSize(long size) override;
    long Orientation() override { return orientation_; }
    void SetOrientation(long orientation) override;
    double TopMargin() override { return top_; }
    void SetTopMargin(double points) override;
    double BottomMargin() override { return bottom_; }
    void SetBottomMargin(double points) override;
    double LeftMargin() override { return left_; }
    void SetLeftMargin(double points) override;
    double RightMargin() override { return right_; }
    void SetRightMargin(double points) override;
    double HeaderMargin() override { return header_; }
    double FooterMargin() override { return footer_; }
    // The print scale in percent; the add-in leaves it at the host's 100.
    long Zoom() const { return zoom_; }

private:
    double Margin(double points, const char* name);
    Application& app_;
    long paperSize_ = 1;
    long orientation_ = 1;
    long zoom_ = 100;
    double top_, bottom_, left_, right_, header_, footer_;
};

}  // namespace quillfen::standin
