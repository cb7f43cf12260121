#pragma once
// Stand-in web views for the simulated devices and for tests: a view fetches its pages with the
// game's HTTP client and follows redirects itself, the way a browser does, so the pages of a
// stand-in server drive it. An address that is not http or https (an app's own return address) is
// only shown to the load filter, never fetched. Nothing about a page is written to the log.
#include <memory>
#include <string>
#include <vector>

#include "engine/net/http_client.hpp"
#include "engine/platform/web_view.hpp"

namespace eng {

class StandInWebView final : public WebView, public std::enable_shared_from_this<StandInWebView> {
 public:
  static constexpr int kMaxRedirects = 10;
  StandInWebView(HttpClient* http, double atX, double atY, double w, double h, bool withToolbar)
      : x(atX), y(atY), width(w), height(h), toolbar(withToolbar), http_(http) {}
  ~StandInWebView() override;

  void setLoadFilter(LoadFilter fn) override { filter_ = std::move(fn); }
  void setFinishedListener(std::function<void()> fn) override { finished_ = std::move(fn); }
  void loadUrl(const std::string& url) override { go(url, false, 0); }
  void loadHtml(const std::string& html) override;
  void show() override { visible_ = true; }
  void hide() override { visible_ = false; }

  // The player taps a link of the page.
  void tapLink(const std::string& url) { go(url, true, 0); }
  bool visible() const { return visible_; }
  // The address of the last load the filter let through, and the page it gave.
  const std::string& address() const { return address_; }
  const std::string& page() const { return page_; }
  bool loading() const { return request_ != 0; }

  const double x, y, width, height;
  const bool toolbar;

 private:
  void go(const std::string& url, bool tapped, int hops);

  HttpClient* http_;
  LoadFilter filter_;
  std::function<void()> finished_;
  std::string address_, page_;
  HttpClient::RequestId request_ = 0;
  bool visible_ = false;
};

class StandInWebViews final : public WebViews {
 public:
  explicit StandInWebViews(HttpClient* http) : http_(http) {}
  std::shared_ptr<WebView> make(double x, double y, double width, double height, bool toolbar) override;
  // The views made, in order.
  std::vector<std::shared_ptr<StandInWebView>> made;

 private:
  HttpClient* http_;
};

}  // namespace eng
