#pragma once
// Web views of the host: a page shown in a frame over the game, hidden until shown. Every load asks
// the view's load filter first, with the address and whether the player tapped a link; a load it
// refuses does not happen. A host without web views makes none.
#include <functional>
#include <memory>
#include <string>

namespace eng {

class WebView {
 public:
  // Asked before each page load; false refuses the load.
  using LoadFilter = std::function<bool(const std::string& url, bool linkTapped)>;
  virtual ~WebView() = default;
  virtual void setLoadFilter(LoadFilter fn) = 0;
  // Called when a page has finished loading.
  virtual void setFinishedListener(std::function<void()> fn) = 0;
  virtual void loadUrl(const std::string& url) = 0;
  virtual void loadHtml(const std::string& html) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
};

// The host's web views: made hidden, at (x, y) with the given size; nullptr where there are none.
class WebViews {
 public:
  virtual ~WebViews() = default;
  virtual std::shared_ptr<WebView> make(double x, double y, double width, double height, bool toolbar) = 0;
};

}  // namespace eng
