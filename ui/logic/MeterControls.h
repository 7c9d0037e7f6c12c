#pragma once

namespace selvane {

// The parts of the two meters the level code reads and moves, in twips; the
// main window implements them.
class MeterControls {
public:
    virtual ~MeterControls() = default;

    virtual float dialWidth() const = 0;       // pictureVu outer Width
    virtual float dialScaleWidth() const = 0;  // pictureVu ScaleWidth (inside the border)
    virtual float barWidth() const = 0;        // pictureEdgewiseVU outer Width
    virtual float barHeight() const = 0;       // pictureEdgewiseVU outer Height

    virtual float coverWidth() const = 0;      // shapeVoid
    virtual void setCoverLeft(float twips) = 0;
    virtual void setCoverTop(float twips) = 0;
    virtual void setCoverWidth(float twips) = 0;
    virtual void setCoverHeight(float twips) = 0;

    virtual void setNeedleX1(float twips) = 0; // lineVuNeedle tip
    virtual void setNeedleY1(float twips) = 0;
    virtual void setNeedleX2(float twips) = 0; // inner end
    virtual void setNeedleY2(float twips) = 0;
};

} // namespace selvane
