#pragma once
// GroupChild: setGroup joins a group (the group parents the element), clearGroup leaves it; any
// setParent of the element takes it out of its group.
#include <memory>

namespace game {

class Element;
class Group;

class GroupChild {
 public:
  explicit GroupChild(Element& element) : element_(&element) {}
  virtual ~GroupChild() = default;
  GroupChild(const GroupChild&) = delete;
  GroupChild& operator=(const GroupChild&) = delete;

  void setGroup(const std::shared_ptr<Group>& group);
  void clearGroup();
  std::shared_ptr<Group> getGroup() const { return group_.lock(); }
  void cleanUpGroupChild();

 private:
  Element* element_;
  std::weak_ptr<Group> group_;
};

}  // namespace game
