#pragma once
// libcurl, opened on the first transfer rather than linked: it brings two dozen libraries of its
// own (TLS, Kerberos, LDAP, SSH, compression), whose loading and symbol binding would otherwise be
// paid by every start of the game, including the many runs that never go online.
#include <curl/curl.h>

#include <string>

namespace eng::net {

// The libcurl calls the HTTP client makes.
struct CurlLibrary {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
  CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
  CURLHcode (*easy_header)(CURL* easy, const char* name, size_t index, unsigned int origin, int request,
                           struct curl_header** hout);
  const char* (*easy_strerror)(CURLcode code);
  void (*easy_cleanup)(CURL* easy);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
  CURLM* (*multi_init)();
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_perform)(CURLM* multi, int* running);
  CURLMsg* (*multi_info_read)(CURLM* multi, int* left);
  CURLMcode (*multi_cleanup)(CURLM* multi);
};

// The library, opened and initialised once on the first call; nullptr when it cannot be opened
// or lacks a call, with why in `error`.
const CurlLibrary* curlLibrary(std::string* error = nullptr);

}  // namespace eng::net
