/*
 * Runs a simulated page load: go asks the filter, notes the address and fetches, and the response
 * either starts the next hop or becomes the page.
 */
#include "engine/platform/fake/web_view.hpp"

namespace eng {
namespace {
bool fetchable(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }
}  // namespace

StandInWebView::~StandInWebView() {
  if (request_ && http_) http_->cancel(request_);
}

void StandInWebView::loadHtml(const std::string& html) {
  page_ = html;
  if (finished_) finished_();
}

void StandInWebView::go(const std::string& url, bool tapped, int hops) {
  if (filter_ && !filter_(url, tapped)) return;
  address_ = url;
  if (!fetchable(url) || !http_) return;
  if (request_) http_->cancel(request_);
  // The callback holds no ownership, so a view can be destroyed while its request is pending.
  std::weak_ptr<StandInWebView> weak = weak_from_this();
  request_ = http_->get(url, [weak, hops](const HttpResponse& r) {
    auto self = weak.lock();
    if (!self) return;
    self->request_ = 0;
    // The first load has hops 0, so ten redirects are followed and an eleventh is shown as the
    // page.
    if (!r.location.empty() && hops < kMaxRedirects) {
      self->go(r.location, false, hops + 1);
      return;
    }
    self->page_ = r.body;
    if (self->finished_) self->finished_();
  });
}

std::shared_ptr<WebView> StandInWebViews::make(double x, double y, double width, double height, bool toolbar) {
  made.push_back(std::make_shared<StandInWebView>(http_, x, y, width, height, toolbar));
  return made.back();
}

}  // namespace eng
