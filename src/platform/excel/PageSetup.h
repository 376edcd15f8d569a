#pragma once

namespace quillfen::excel {

// A worksheet's page set-up. Margins are points. Setting a paper size the
// printer does not offer raises 1004.
class PageSetup {
public:
    virtual ~PageSetup() = default;
    virtual long PaperSize() = 0;
    virtual void SetPaperSize(long size) = 0;
    virtual long Orientation() = 0;
    virtual void SetOrientation(long orientation) = 0;  // 1 portrait, 2 landscape
    virtual double TopMargin() = 0;
    virtual void SetTopMargin(double points) = 0;
    virtual double BottomMargin() = 0;
    virtual void SetBottomMargin(double points) = 0;
    virtual double LeftMargin() = 0;
    virtual void SetLeftMargin(double points) = 0;
    virtual double RightMargin() = 0;
    virtual void SetRightMargin(double points) = 0;
    virtual double HeaderMargin() = 0;
    virtual double FooterMargin() = 0;
};

}  // namespace quillfen::excel
