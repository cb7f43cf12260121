#pragma once
// Elements: everything a scene or rig makes through its environment's factories. Each element is
// registered in the environment's current container and cleaned up with its scene.
//
// cleanUp runs a chain of parts: the kind's own part first, then the part of each mixin in the
// order the mixins were applied. It may run more than once and leaves the element usable (a
// physics actor is destroyed and rebuilt by its resetRig). Parts release callbacks and listeners,
// which breaks reference cycles between elements.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Element kinds that are engine objects derive from the engine class and from Element; the engine
// classes keep their own enable_shared_from_this, so Element keeps its self link by hand: make
// elements with Element::make (or call adopt once on a new shared_ptr).
class Element {
 public:
  template <class T, class... A>
  static std::shared_ptr<T> make(A&&... args) {
    auto p = std::make_shared<T>(std::forward<A>(args)...);
    p->Element::self_ = p;
    return p;
  }
  static void adopt(const std::shared_ptr<Element>& p) { p->self_ = p; }
  std::shared_ptr<Element> self() const { return self_.lock(); }

  explicit Element(std::string kind);
  virtual ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  const std::string& kind() const { return kind_; }

  void cleanUp();
  // Appends a part to the clean-up chain (the kind's own part is added first by its factory).
  void addCleanUpPart(std::function<void()> part);

  // The rig's restart for a level restart; empty when the element has none.
  std::function<void()> resetRig;

  // Live elements of a kind (made and not yet destroyed), for leak checks.
  static std::size_t liveCount(std::string_view kind);
  static std::size_t liveTotal();
  // Every kind made so far with its live count, by kind name.
  static std::map<std::string, std::size_t, std::less<>> liveByKind();

 private:
  std::weak_ptr<Element> self_;
  std::string kind_;
  std::vector<std::function<void()>> parts_;
};

using ElementPtr = std::shared_ptr<Element>;

}  // namespace game
