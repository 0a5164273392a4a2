#include "engine/physics/kinematic_drive.h"

#include <cmath>
#include <limits>

namespace engine {

namespace {

// The velocity that takes `from` to `to` in one step of `dt`, as Box2D integrates it
// (from + dt * v), landing on `to` exactly; false when no float velocity near the quotient does.
bool StepVelocity(float from, float to, float dt, float& velocity) {
  // An axis the move leaves alone, the usual case, needs no division.
  if (from == to) {
    velocity = 0;
    return true;
  }
  float v = (to - from) / dt;
  for (int tries = 0; tries < 8; ++tries) {
    float reached = from + dt * v;
    if (reached == to) {
      velocity = v;
      return true;
    }
    v = std::nextafter(v, reached < to ? std::numeric_limits<float>::infinity()
                                       : -std::numeric_limits<float>::infinity());
  }
  return false;
}

}  // namespace

bool KinematicDrive::Start(b2Body* b, b2Vec2 position, float angle, float dt) {
  b2Vec2 v = b->GetLinearVelocity();
  float w = b->GetAngularVelocity();
  b2Vec2 ownStep = dt * v;
  if (b2Dot(ownStep, ownStep) > b2_maxTranslationSquared || dt * w * dt * w > b2_maxRotationSquared) return false;
  b2Vec2 to(position.x + ownStep.x, position.y + ownStep.y);
  float toAngle = angle + dt * w;
  b2Vec2 from = b->GetPosition();
  b2Vec2 drive;
  float spin = 0;
  if (!StepVelocity(from.x, to.x, dt, drive.x) || !StepVelocity(from.y, to.y, dt, drive.y) ||
      !StepVelocity(b->GetAngle(), toAngle, dt, spin))
    return false;
  b2Vec2 step = dt * drive;
  if (b2Dot(step, step) > b2_maxTranslationSquared || dt * spin * dt * spin > b2_maxRotationSquared) return false;
  body = b;
  end = to;
  endAngle = toAngle;
  ownVelocity = v;
  ownAngularVelocity = w;
  endsAsAsked = to.x == position.x && to.y == position.y && toAngle == angle;
  b->SetLinearVelocity(drive);
  b->SetAngularVelocity(spin);
  b->SetAwake(true);
  return true;
}

void KinematicDrive::Finish() const {
  // Rounding in Box2D's integration (or a body it refused to move) must not leave the body
  // anywhere but where game code put it.
  if (body->GetPosition() != end || body->GetAngle() != endAngle) body->SetTransform(end, endAngle);
  body->SetLinearVelocity(ownVelocity);
  body->SetAngularVelocity(ownAngularVelocity);
}

}  // namespace engine
