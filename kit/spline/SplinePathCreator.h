#pragma once
// Owns a SplinePath for authoring, with the display settings of the view that draws and edits it.
// It does nothing at run time.
#include "engine/content/Reflection.h"
#include "kit/spline/SplinePath.h"

namespace kit {

class SplinePathCreator : public engine::Component {
  public:
    SplinePath path;
    engine::Color anchorCol{1, 0, 0, 1};
    engine::Color controlCol{1, 1, 1, 1};
    engine::Color segmentCol{0, 1, 0, 1};
    engine::Color selectedSegmentCol{1, 0.92f, 0.016f, 1};
    float anchorDiameter = 0.1f;
    float controlDiameter = 0.075f;
    bool displayControlPoints = true;
    float spacing = 0.1f;
    float resolution = 1;

    static void Reflect(engine::TypeBuilder<SplinePathCreator>& t) {
        t.Field("path", &SplinePathCreator::path)
            .Field("anchorCol", &SplinePathCreator::anchorCol)
            .Field("controlCol", &SplinePathCreator::controlCol)
            .Field("segmentCol", &SplinePathCreator::segmentCol)
            .Field("selectedSegmentCol", &SplinePathCreator::selectedSegmentCol)
            .Field("anchorDiameter", &SplinePathCreator::anchorDiameter)
            .Field("controlDiameter", &SplinePathCreator::controlDiameter)
            .Field("displayControlPoints", &SplinePathCreator::displayControlPoints)
            .Field("spacing", &SplinePathCreator::spacing)
            .Field("resolution", &SplinePathCreator::resolution);
    }

    /// Replaces `path` with a new one centred on the object's world position (x and y).
    void CreatePath();
    /// What resetting the component in an authoring tool does: CreatePath().
    void Reset() { CreatePath(); }
};

}  // namespace kit
