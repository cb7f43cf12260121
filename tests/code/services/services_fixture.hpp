#pragma once
// What the online-client tests share: an engine with its HTTP client, the loopback server, a
// documents folder of the test's own, and helpers to step until replies arrive.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "engine/engine.hpp"
#include "engine/io/documents.hpp"
#include "engine/net/connection_type.hpp"
#include "engine/net/http_client.hpp"
#include "support/http_server.hpp"
#include "support/step_until.hpp"
#include "support/temp_dir.hpp"

namespace servicestest {

using namespace std::chrono_literals;

// "a=1&b=2" -> {a: 1, b: 2} (values as sent, not decoded).
inline std::map<std::string, std::string> fieldsOf(const std::string& form) {
  std::map<std::string, std::string> out;
  std::size_t i = 0;
  while (i <= form.size() && !form.empty()) {
    std::size_t amp = form.find('&', i);
    if (amp == std::string::npos) amp = form.size();
    const std::string pair = form.substr(i, amp - i);
    const std::size_t eq = pair.find('=');
    out[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
    i = amp + 1;
    if (amp == form.size()) break;
  }
  return out;
}

// Form decoding: "+" is a space and "%XX" a byte.
inline std::string decoded(const std::string& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '+') {
      out += ' ';
    } else if (v[i] == '%' && i + 2 < v.size()) {
      out += static_cast<char>(std::stoi(v.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += v[i];
    }
  }
  return out;
}

struct ServicesTest : ::testing::Test {
  eng::Engine engine;
  std::unique_ptr<eng::HttpClient> http = std::make_unique<eng::HttpClient>(engine);
  testsupport::HttpTestServer server;
  testsupport::TempDir docsDir{"services"};
  std::string docs = docsDir.path();

  ServicesTest() {
    eng::setDocumentsFolder(docs);
    eng::setConnectionTypeOverride(eng::ConnectionType::Wifi);
    http->setDefaultTimeout(5);
  }
  ~ServicesTest() override {
    eng::setConnectionTypeOverride(std::nullopt);
    eng::resetDocumentsFolder();
  }

  bool stepUntil(const std::function<bool()>& pred) { return testsupport::stepUntil(engine, pred); }
  // Steps until nothing is in flight, then a few more.
  bool settle() {
    const bool ok = stepUntil([&] { return http->pendingCount() == 0; });
    for (int i = 0; i < 3; ++i) engine.step();
    return ok && http->pendingCount() == 0;
  }
};

}  // namespace servicestest
