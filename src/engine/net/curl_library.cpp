#include "engine/net/curl_library.hpp"

#include <dlfcn.h>

#include <type_traits>

namespace eng::net {
namespace {

struct Opened {
  CurlLibrary calls{};
  bool ok = false;
  std::string error;
};

Opened open() {
  Opened o;
  // The soname libcurl 7.16 and later (and every 8.x) carries.
  void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = ::dlerror();
    o.error = std::string("libcurl cannot be opened: ") + (why ? why : "unknown error");
    return o;
  }
  bool missing = false;
  auto bind = [&](auto& fn, const char* name) {
    void* p = ::dlsym(lib, name);
    if (!p && !missing) {
      missing = true;
      o.error = std::string("libcurl has no ") + name;
    }
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(p);
  };
  CurlLibrary& c = o.calls;
  bind(c.global_init, "curl_global_init");
  bind(c.easy_init, "curl_easy_init");
  bind(c.easy_setopt, "curl_easy_setopt");
  bind(c.easy_getinfo, "curl_easy_getinfo");
  bind(c.easy_header, "curl_easy_header");
  bind(c.easy_strerror, "curl_easy_strerror");
  bind(c.easy_cleanup, "curl_easy_cleanup");
  bind(c.slist_append, "curl_slist_append");
  bind(c.slist_free_all, "curl_slist_free_all");
  bind(c.multi_init, "curl_multi_init");
  bind(c.multi_add_handle, "curl_multi_add_handle");
  bind(c.multi_remove_handle, "curl_multi_remove_handle");
  bind(c.multi_perform, "curl_multi_perform");
  bind(c.multi_info_read, "curl_multi_info_read");
  bind(c.multi_cleanup, "curl_multi_cleanup");
  if (missing) return o;  // the library stays open: it is never unloaded anyway
  if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    o.error = "libcurl cannot be initialised";
    return o;
  }
  o.ok = true;
  return o;
}

}  // namespace

const CurlLibrary* curlLibrary(std::string* error) {
  static const Opened opened = open();
  if (!opened.ok && error) *error = opened.error;
  return opened.ok ? &opened.calls : nullptr;
}

}  // namespace eng::net
