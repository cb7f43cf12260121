#pragma once
// The Group element: a prop with a list of children in insertion order. Its setPriority,
// setVisible and seekColor pass to every child that has them (the group's own are not changed).
#include <memory>
#include <vector>

#include "code/kinds/prop_element.hpp"

namespace game {

class Environment;

class Group : public PropElement<eng::Prop> {
 public:
  Group();
  // The child follows the group's transform, then joins the list.
  void insertChild(const ElementPtr& child);
  // Removes its first occurrence; its parent stays the group until it is re-parented.
  void removeChild(const Element* child);
  void setPriority(int p);
  void setVisible(bool v) override;
  void seekColor(double r, double g, double b, double a, double time, eng::Ease ease);
  const std::vector<ElementPtr>& children() const { return children_; }

 protected:
  // For kinds built on a group that bring their own clean-up part instead of the group's.
  struct NoGroupCleanUp {};
  Group(std::string kind, NoGroupCleanUp) : PropElement<eng::Prop>(std::move(kind)) {}

 private:
  std::vector<ElementPtr> children_;
};

// Makes a group and registers it in env's current container.
std::shared_ptr<Group> makeGroup(Environment& env);

}  // namespace game
