/*
 * Turns queued finger and back-key events into calls on components, one batch per Process. A touch
 * down picks the target, an interface element first and a collider otherwise; the drags and the
 * touch up that follow go to that stored target without another hit test. The object handle tells
 * whether the target still exists, so Deliver resolves it before using the raw element pointer.
 * The hit-test functions keep no state between calls.
 */
#include "platform/TouchInput.h"

#include <algorithm>

#include "platform/CircleCollider.h"
#include "platform/Engine.h"
#include "platform/RectTransform.h"

namespace anvil {

void TouchInput::Down(Vec2 world) { queue_.push_back({Kind::Down, world}); }
void TouchInput::Move(Vec2 world) { queue_.push_back({Kind::Move, world}); }
void TouchInput::Up(Vec2 world) { queue_.push_back({Kind::Up, world}); }
void TouchInput::Back() { queue_.push_back({Kind::Back, {}}); }

namespace {
// Highest sorting order among the components of an object: what is drawn on top is touched first.
int ObjectOrder(const GameObject& o) {
  int order = 0;
  // Lets the first component replace the starting 0, so orders -5 and -2 give -2, not 0. An object
  // without components ranks as 0.
  bool any = false;
  for (const auto& c : o.Components()) {
    const int s = c->SortingOrder();
    if (!any || s > order) order = s;
    any = true;
  }
  return order;
}
}  // namespace

CircleCollider* TouchInput::TopmostCollider(Engine& engine, Vec2 world) {
  CircleCollider* best = nullptr;
  int bestOrder = 0;
  for (CircleCollider* col : engine.LiveColliders()) {
    if (!col->Contains(world)) continue;
    const int order = ObjectOrder(col->gameObject());
    // Later in hierarchy order wins a tie: it is drawn later, on top.
    if (!best || order >= bestOrder) {
      best = col;
      bestOrder = order;
    }
  }
  return best;
}

Component* TouchInput::TopmostUi(Engine& engine, Vec2 world) {
  Component* best = nullptr;
  int bestOrder = 0;
  // One pass is shared by the hit tests of this query and ends with it, so the next query begins
  // with a new one.
  LayoutPass pass;
  for (Component* c : engine.LiveComponents()) {
    if (!c->IsUiTouchTarget() || !c->UiHitTest(world, pass)) continue;
    const int order = c->SortingOrder();
    if (!best || order >= bestOrder) {
      best = c;
      bestOrder = order;
    }
  }
  return best;
}

std::vector<CircleCollider*> TouchInput::OverlapCircle(Engine& engine, Vec2 center, float radius) {
  struct Hit {
    CircleCollider* collider;
    float distance;
  };
  std::vector<Hit> hits;
  for (CircleCollider* col : engine.LiveColliders()) {
    // Measured between centres, while the test below adds both radii and counts touching: a radius
    // of 2 reaches a collider of radius 1 at distance 3. A large collider can overlap deeply and
    // still sort after a small one whose centre is nearer.
    const float d = (col->WorldCenter() - center).Length();
    if (d <= radius + col->WorldRadius()) hits.push_back({col, d});
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
  std::vector<CircleCollider*> out;
  out.reserve(hits.size());
  for (const auto& h : hits) out.push_back(h.collider);
  return out;
}

void TouchInput::Process(Engine& engine) {
  backThisFrame_ = false;
  movedThisFrame_ = false;
  // Taking the queue first makes an event queued by a handler wait for the next call instead of
  // changing the list being walked.
  auto events = std::move(queue_);
  queue_.clear();
  for (const auto& e : events) {
    if (e.kind == Kind::Back) {
      backThisFrame_ = true;
      continue;
    }
    if (e.kind == Kind::Down) {
      if (held_) continue;  // a second finger
      held_ = true;
      position_ = e.position;
      uiTarget_ = TopmostUi(engine, e.position);
      if (uiTarget_) {
        targetObject_.Reset(&uiTarget_->gameObject());
        // Called directly, because Deliver passes only drags and the touch up to an interface
        // element.
        uiTarget_->OnTouchDown(e.position);
        continue;
      }
      CircleCollider* col = TopmostCollider(engine, e.position);
      targetObject_.Reset(col ? &col->gameObject() : nullptr);
      Deliver(Kind::Down, e.position);
    } else if (e.kind == Kind::Move) {
      if (!held_) continue;
      position_ = e.position;
      // Only noted here: several moves in one batch become one drag at the last position, sent
      // after the loop. A touch up later in the batch drops that drag.
      movedThisFrame_ = true;
    } else if (e.kind == Kind::Up) {
      if (!held_) continue;
      position_ = e.position;
      // Comes before the resets below, since Deliver reads the stored targets.
      Deliver(Kind::Up, e.position);
      held_ = false;
      targetObject_.Reset(nullptr);
      uiTarget_ = nullptr;
    }
  }
  // While held, the target hears of the finger every frame, moved or not.
  if (held_ && !movedThisFrame_ && targetObject_) Deliver(Kind::Move, position_);
  else if (held_ && movedThisFrame_) Deliver(Kind::Move, position_);
}

void TouchInput::Deliver(Kind kind, Vec2 position) {
  GameObject* target = targetObject_.Get();
  // The target may be gone while the finger is still held; new touch downs stay ignored until the
  // touch up.
  if (!target) return;
  if (uiTarget_) {
    if (kind == Kind::Move) uiTarget_->OnTouchDrag(position);
    if (kind == Kind::Up) uiTarget_->OnTouchUp(position);
    return;
  }
  // Every component of the touched object hears the touch; a copy guards against changes while calling.
  std::vector<Component*> components;
  for (const auto& c : target->Components()) components.push_back(c.get());
  for (Component* c : components) {
    // Checked before each call, so a component that deactivates the object keeps the touch from
    // those after it.
    if (!target->ActiveInHierarchy()) break;
    if (kind == Kind::Down) c->OnTouchDown(position);
    if (kind == Kind::Move) c->OnTouchDrag(position);
    if (kind == Kind::Up) c->OnTouchUp(position);
  }
}

}  // namespace anvil
