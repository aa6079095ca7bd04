#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace pellworth::test {

// A text as a part of a test's name: GoogleTest allows letters, digits and '_' only. Every other
// run of characters becomes one '_'.
inline std::string testNamePart(std::string_view text) {
  std::string name;
  bool gap = false;
  for (const unsigned char c : text) {
    if (!std::isalnum(c)) {
      gap = !name.empty();
      continue;
    }
    if (gap) name += '_';
    gap = false;
    name += char(c);
  }
  return name.empty() ? std::string("empty") : name;
}
inline std::string testNamePart(const char* text) { return testNamePart(std::string_view(text)); }
inline std::string testNamePart(const QString& text) { return testNamePart(text.toStdString()); }

// Names the cases of a parameterised suite after their `name` member, so that a failure reads
// "Suite/Case.Test/MissingTable" and runs again by that name. The names must differ.
struct NamedCase {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return testNamePart(info.param.name);
  }
};

// The same for cases named by their input: their number first, as two inputs may read alike.
template <typename Describe>
auto numberedCases(Describe describe) {
  return [describe](const auto& info) { return std::to_string(info.index) + '_' + testNamePart(describe(info.param)); };
}

// Cases that are texts, named by their text.
struct TextCase {
  std::string operator()(const testing::TestParamInfo<QString>& info) const { return testNamePart(info.param); }
};

}  // namespace pellworth::test
