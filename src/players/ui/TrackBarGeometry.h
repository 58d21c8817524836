#pragma once
// What a slider decides, without a widget: the stored value and the thumb's pixel offset
// along the bar, kept in step, and the mouse's push, drag and release. The slider widget
// feeds it sizes and mouse coordinates (X for a horizontal bar, Y for a vertical one) and
// repaints or raises its change event as the answers say.
//
// Range = bar length - thumb size. Offset = round((value - min) / (max - min) * Range),
// held to 0 .. Range (0 when min >= max). Dragging turns the offset back into
// round(offset / Range * (max - min) + min). With TumbInvert the visible Position is
// max - stored value, so the bar counts from the other end.

#include <cstdint>

class TTrackBarGeometry
{
public:
    struct TAnswer
    {
        bool Repaint = false;
        bool Changed = false; // the value moved: the slider raises its change event
    };

    int32_t MinValue() const { return FMinValue; }
    int32_t MaxValue() const { return FMaxValue; }
    int32_t TumbSize() const { return FTumbSize; }
    bool TumbInvert() const { return FTumbInvert; }
    int32_t TumbPosition() const { return FTumbPosition; }
    int32_t StoredValue() const { return FPosition; }
    bool Pushed() const { return FPushed; }
    bool MouseInTumb() const { return FMouseInTumb; }
    int32_t Range() const;

    int32_t Position() const;
    // False when the value was the same already (nothing to tell).
    bool SetPosition(int32_t value);
    // Each answers whether the thumb moved.
    bool SetMaxValue(int32_t value);
    bool SetMinValue(int32_t value);
    bool SetTumbSize(int32_t size);
    bool SetLength(int32_t length);
    // Keeps the visible Position; answers whether anything changed.
    bool SetTumbInvert(bool invert);

    TAnswer MouseDown(int32_t coordinate);
    TAnswer MouseMove(int32_t coordinate);
    TAnswer MouseUp();

private:
    bool UpdateTumb();

    int32_t FMinValue = 0;
    int32_t FMaxValue = 100;
    int32_t FTumbSize = 30;
    int32_t FTumbPosition = 0;
    int32_t FLength = 50;
    int32_t FPosition = 0;
    bool FTumbInvert = false;
    bool FPushed = false;
    bool FMouseInTumb = false;
    int32_t FDownDelta = 0;
};
