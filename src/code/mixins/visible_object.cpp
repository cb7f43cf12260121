/*
 * Shows and hides a prop by putting it into its layer or taking it out. layer_ remembers the layer
 * while the prop is hidden, so setVisible can put it back.
 */
#include "code/mixins/visible_object.hpp"

#include "code/elements/layer_element.hpp"
#include "code/log.hpp"
#include "engine/log.hpp"

namespace game {

void VisibleObject::setLayer(const std::shared_ptr<Layer>& layer) {
  auto current = layer_.lock();
  // Setting the same layer again changes nothing, so it doesn't bring back a hidden prop.
  if (layer == current) return;
  if (current) current->removeProp(prop_);
  layer_.reset();
  if (layer) {
    layer->insertProp(std::static_pointer_cast<eng::Prop>(prop_->shared_from_this()));
    layer_ = layer;
  }
}

void VisibleObject::setVisible(bool visible) {
  // The flag is recorded even when there is no layer to act on.
  visibleFlag_ = visible;
  auto layer = layer_.lock();
  if (!layer) {
    eng::logLine(
        "WARNING: setVisible was called before setLayer. since setLayer will cause the object to appear, you "
        "probably shouldn't do this.");
    return;
  }
  if (visible)
    layer->insertProp(std::static_pointer_cast<eng::Prop>(prop_->shared_from_this()));
  else
    layer->removeProp(prop_);
}

void VisibleObject::cleanUpVisible() {
  log::res("\tcleanUp decorateAsVisibleObject");
  visibleFlag_.reset();
  if (auto layer = layer_.lock()) layer->removeProp(prop_);
  layer_.reset();
}

}  // namespace game
