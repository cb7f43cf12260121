#include "code/mixins/group_child.hpp"

#include "code/kinds/group.hpp"
#include "code/log.hpp"

namespace game {

void GroupChild::setGroup(const std::shared_ptr<Group>& group) {
  if (group == group_.lock()) return;
  clearGroup();
  if (!group) return;
  // The group re-parents the element, which clears the field; it is recorded only afterwards.
  group->insertChild(element_->self());
  group_ = group;
}

void GroupChild::clearGroup() {
  if (auto g = group_.lock()) g->removeChild(element_);
  group_.reset();
}

void GroupChild::cleanUpGroupChild() {
  log::res("\tcleanUp decorateAsGroupChild");
  clearGroup();
}

}  // namespace game
