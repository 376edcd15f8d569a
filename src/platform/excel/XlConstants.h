#pragma once

namespace quillfen::excel {

// Host constants used by the add-in, with the host's values.
constexpr long xlNone = -4142;

// Cell borders: an edge, its line style, weight and colour index.
enum XlBordersIndex : long { xlEdgeLeft = 7, xlEdgeTop = 8, xlEdgeBottom = 9, xlEdgeRight = 10 };
enum XlLineStyle : long { xlContinuous = 1, xlLineStyleNone = -4142 };
enum XlBorderWeight : long { xlHairline = 1, xlThin = 2, xlMedium = -4138, xlThick = 4 };
constexpr long xlColorIndexAutomatic = -4105;

enum XlFindLookIn : long { xlFormulas = -4123, xlValues = -4163, xlComments = -4144 };
enum XlLookAt : long { xlWhole = 1, xlPart = 2 };
enum XlSearchOrder : long { xlByRows = 1, xlByColumns = 2 };
enum XlSearchDirection : long { xlNext = 1, xlPrevious = 2 };
enum XlPageOrientation : long { xlPortrait = 1, xlLandscape = 2 };
// CopyPicture: as shown on screen or as printed; bitmap or picture (metafile).
enum XlPictureAppearance : long { xlScreen = 1, xlPrinter = 2 };
enum XlCopyPictureFormat : long { xlBitmap = 2, xlPicture = -4147 };
enum XlPaperSize : long { xlPaperLetter = 1, xlPaper11x17 = 17, xlPaperTabloid = 3, xlPaperA3 = 8, xlPaperA4 = 9 };

}  // namespace quillfen::excel
