#pragma once

#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/render/render.h"

namespace game {

/// Draws a straight two-point line between two transforms.
class RopeLine : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> anchorPoint;
  engine::Ref<engine::Transform> pendulumPoint;

  void Start() override;
  void Update() override;

  static void Describe(engine::TypeBuilder<RopeLine>& b);

 private:
  engine::Ref<engine::LineRenderer> lineRenderer;
};

}  // namespace game
