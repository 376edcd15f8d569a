#pragma once

namespace quillfen::excel {

// Office drawing constants the add-in uses, with the host's values.

// Shape.Type
enum MsoShapeType : long {
    msoAutoShape = 1,
    msoCallout = 2,
    msoChart = 3,
    msoComment = 4,
    msoFreeform = 5,
    msoGroup = 6,
    msoFormControl = 8,
    msoLine = 9,
    msoLinkedPicture = 11,
    msoPicture = 13,
    msoTextBox = 17,
};

// Tri-state Booleans as the drawing formats report them.
enum MsoTriState : long { msoTrue = -1, msoFalse = 0 };

// AutoShapeType of shapes that are not AutoShapes (connectors, groups).
constexpr long msoShapeMixed = -2;
constexpr long msoShapeRectangle = 1;

enum MsoZOrderCmd : long { msoBringToFront = 0, msoSendToBack = 1, msoBringForward = 2, msoSendBackward = 3 };

enum MsoConnectorType : long { msoConnectorStraight = 1, msoConnectorElbow = 2, msoConnectorCurve = 3 };

enum XlPlacement : long { xlMoveAndSize = 1, xlMove = 2, xlFreeFloating = 3 };

enum MsoTextOrientation : long { msoTextOrientationHorizontal = 1 };

enum MsoLineDashStyle : long { msoLineSolid = 1, msoLineSquareDot = 2, msoLineRoundDot = 3, msoLineDash = 4 };
enum MsoLineStyle : long { msoLineSingle = 1 };
enum MsoArrowheadStyle : long { msoArrowheadNone = 1, msoArrowheadTriangle = 2 };
enum MsoArrowheadLength : long { msoArrowheadShort = 1, msoArrowheadLengthMedium = 2, msoArrowheadLong = 3 };
enum MsoArrowheadWidth : long { msoArrowheadNarrow = 1, msoArrowheadWidthMedium = 2, msoArrowheadWide = 3 };

enum MsoFillType : long { msoFillSolid = 1, msoFillPatterned = 2, msoFillGradient = 3 };
enum MsoGradientStyle : long { msoGradientHorizontal = 1, msoGradientVertical = 2 };

// TextFrame alignment and reading order.
enum XlHAlign : long { xlHAlignLeft = -4131, xlHAlignCenter = -4108, xlHAlignRight = -4152 };
enum XlVAlign : long { xlVAlignTop = -4160, xlVAlignCenter = -4108, xlVAlignBottom = -4107 };
enum XlReadingOrder : long { xlContext = -5002, xlLTR = -5003, xlRTL = -5004 };

// TextFrame2.AutoSize
enum MsoAutoSize : long { msoAutoSizeNone = 0, msoAutoSizeShapeToFitText = 1, msoAutoSizeTextToFitShape = 2 };

// ShapeStyle: 0 is "no preset"; 1..42 shape presets, 10001..10021 line presets.
constexpr long msoShapeStyleNotAPreset = 0;

}  // namespace quillfen::excel
