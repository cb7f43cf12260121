#pragma once
// An engine object handed to content as an opaque value (a sprite, a layer, a rig): a shared
// pointer with a type tag. In Lua it is a full userdata whose collection releases the pointer.
#include <memory>
#include <string>
#include <string_view>

namespace lua {

class Handle {
 public:
  Handle() = default;
  Handle(std::string tag, std::shared_ptr<void> object) : tag_(std::move(tag)), object_(std::move(object)) {}
  template <class T>
  static Handle of(std::string tag, std::shared_ptr<T> object) {
    return Handle(std::move(tag), std::static_pointer_cast<void>(std::move(object)));
  }

  const std::string& tag() const { return tag_; }
  const std::shared_ptr<void>& object() const { return object_; }
  // The object when the tag matches, else nullptr.
  template <class T>
  std::shared_ptr<T> as(std::string_view tag) const {
    return tag_ == tag ? std::static_pointer_cast<T>(object_) : nullptr;
  }
  bool operator==(const Handle& o) const { return object_ == o.object_ && tag_ == o.tag_; }

 private:
  std::string tag_;
  std::shared_ptr<void> object_;
};

}  // namespace lua
