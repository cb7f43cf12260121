/*
 * Orders props by priority and insertion number, and walks them in two passes that share hidden_.
 * planCover goes from last to first, saving a copy of the growing mask for each grid prop; draw
 * then goes from first to last and hands each copy back through the context. The saved indices
 * hold only while entries_ keeps its order between the passes. Conversions between window and
 * world both go through worldToClip.
 */
#include "engine/gfx/layer.hpp"

#include <algorithm>

#include "engine/gfx/internal/draw_context.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/viewport.hpp"

namespace eng {

void Layer::insertProp(std::shared_ptr<Prop> prop) {
  if (!prop || contains(prop.get())) return;
  // Numbers are not reused: a prop removed and inserted again draws last among equal priorities.
  entries_.push_back({std::move(prop), nextSeq_++});
}

void Layer::removeProp(const Prop* prop) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.prop.get() == prop; });
  if (it != entries_.end()) entries_.erase(it);
}

bool Layer::contains(const Prop* prop) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.prop.get() == prop; });
}

namespace {
bool before(const std::shared_ptr<Prop>& pa, std::uint64_t sa, const std::shared_ptr<Prop>& pb, std::uint64_t sb) {
  const int a = pa->priority(), b = pb->priority();
  return a != b ? a < b : sa < sb;
}
}  // namespace

void Layer::sortIfNeeded() {
  // Priorities change behind the layer's back; the list is nearly always in order already.
  bool sorted = true;
  for (std::size_t i = 1; i < entries_.size() && sorted; ++i)
    sorted = !before(entries_[i].prop, entries_[i].seq, entries_[i - 1].prop, entries_[i - 1].seq);
  if (!sorted)
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& x, const Entry& y) { return before(x.prop, x.seq, y.prop, y.seq); });
}

std::vector<std::shared_ptr<Prop>> Layer::props() const {
  auto copy = entries_;
  std::sort(copy.begin(), copy.end(),
            [](const Entry& x, const Entry& y) { return before(x.prop, x.seq, y.prop, y.seq); });
  std::vector<std::shared_ptr<Prop>> out;
  out.reserve(copy.size());
  for (auto& e : copy) out.push_back(e.prop);
  return out;
}

Affine Layer::worldToClip() const {
  Affine view;
  if (camera_) {
    Affine cam = camera_->worldMatrix();
    // Only the location is scaled: with an unrotated, unscaled camera at x = 100 and parallax 0.5,
    // the view shifts by -50.
    cam.tx *= parallaxX_;
    cam.ty *= parallaxY_;
    view = cam.inverse();
  }
  const Affine proj = viewport_ ? viewport_->worldToClip() : Affine{};
  return proj * view;
}

Vec2 Layer::wndToWorld(double wx, double wy) const {
  if (!viewport_) return {wx, wy};
  Vec2 c = viewport_->windowToClip(wx, wy);
  worldToClip().inverse().apply(c.x, c.y);
  return c;
}

Vec2 Layer::worldToWnd(double x, double y) const {
  if (!viewport_) return {x, y};
  worldToClip().apply(x, y);
  return viewport_->clipToWindow(x, y);
}

void Layer::planCover(DrawContext& dc, CoverMask& mask) {
  sortIfNeeded();
  hidden_.clear();
  dc.layerToClip = worldToClip();
  dc.layerShader = shader_.get();
  for (std::size_t i = entries_.size(); i-- > 0;) {
    const Prop* prop = entries_[i].prop.get();
    // The mask is copied before addCover, so a grid is never hidden by its own tiles.
    if (!mask.empty() && prop->grid()) hidden_.push_back({i, prop, mask});
    prop->addCover(dc, mask);
  }
  dc.layerShader = nullptr;
}

void Layer::draw(DrawContext& dc) {
  sortIfNeeded();
  dc.layerToClip = worldToClip();
  dc.layerShader = shader_.get();
  // hidden_ runs from the last prop backwards.
  auto h = hidden_.rbegin();
  // A prop may leave the layer while drawing only through misuse; iterate over a stable count.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    while (h != hidden_.rend() && h->index < i) ++h;
    // The prop is compared as well as the index: after an insertion, removal or reordering since
    // planCover, another prop may stand there, and a mask made for a different place would drop
    // visible cells.
    const bool planned = dc.batch && h != hidden_.rend() && h->index == i && h->prop == entries_[i].prop.get();
    dc.hidden = planned ? &h->mask : nullptr;
    entries_[i].prop->draw(dc);
  }
  dc.hidden = nullptr;
  // Masks serve one draw; without a new planCover the next one skips nothing.
  hidden_.clear();
  dc.layerShader = nullptr;
}

}  // namespace eng
