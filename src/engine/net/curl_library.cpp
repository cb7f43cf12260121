/*
 * Opens libcurl at run time, fills a table with its functions and initialises it. The outcome,
 * good or bad, is kept for the rest of the process.
 */
#include "engine/net/curl_library.hpp"

#include "engine/io/runtime_library.hpp"

namespace eng::net {
namespace {

// The local RuntimeLibrary may go out of scope, because it does not close its handle and the bound
// pointers stay valid.
BoundCalls<CurlLibrary> open() {
  BoundCalls<CurlLibrary> o;
  // The soname libcurl 7.16 and later (and every 8.x) carries.
  RuntimeLibrary lib("libcurl.so.4", "libcurl");
  CurlLibrary& c = o.calls;
  // A missing call leaves a null pointer and sets the library's error, so one test after the whole
  // list is enough.
  lib.bind(c.global_init, "curl_global_init");
  lib.bind(c.easy_init, "curl_easy_init");
  lib.bind(c.easy_setopt, "curl_easy_setopt");
  lib.bind(c.easy_getinfo, "curl_easy_getinfo");
  lib.bind(c.easy_header, "curl_easy_header");
  lib.bind(c.easy_strerror, "curl_easy_strerror");
  lib.bind(c.easy_cleanup, "curl_easy_cleanup");
  lib.bind(c.slist_append, "curl_slist_append");
  lib.bind(c.slist_free_all, "curl_slist_free_all");
  lib.bind(c.multi_init, "curl_multi_init");
  lib.bind(c.multi_add_handle, "curl_multi_add_handle");
  lib.bind(c.multi_remove_handle, "curl_multi_remove_handle");
  lib.bind(c.multi_perform, "curl_multi_perform");
  lib.bind(c.multi_info_read, "curl_multi_info_read");
  lib.bind(c.multi_cleanup, "curl_multi_cleanup");
  // This test must come before global_init, whose pointer may be null.
  if (!lib.ok())
    o.error = lib.error();
  else if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    o.error = "libcurl cannot be initialised";
  return o;
}

}  // namespace

const CurlLibrary* curlLibrary(std::string* error) {
  // A failure is remembered too: later calls give the same error without trying again.
  static const BoundCalls<CurlLibrary> opened = open();
  return opened.get(error);
}

}  // namespace eng::net
