// Text from outside the game as it goes into the log: one line, nothing a terminal acts on, short,
// and no secret from a URL.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"

namespace {

struct TextCase {
  const char* name;
  std::string in;
  std::size_t max;
  std::string out;
};

TEST(OutsideText, EscapesControlCharactersAndCutsLongText) {
  const TextCase cases[] = {
      {"plain", "Menu loaded", 200, "Menu loaded"},
      {"Cyrillic stays", "Привет", 200, "Привет"},
      {"line breaks", "a\r\n[error] forged", 200, "a\\x0d\\x0a[error] forged"},
      {"terminal escape and bell", "\x1b]0;owned\x07", 200, "\\x1b]0;owned\\x07"},
      {"tab, NUL and DEL", std::string("\t\0\x7f", 3), 200, "\\x09\\x00\\x7f"},
      {"C1 control in UTF-8", "x\xc2\x9b" "31m", 200, "x\\xc2\\x9b31m"},
      {"no-break space is no control", "a\xc2\xa0" "b", 200, "a\xc2\xa0" "b"},
      {"cut", std::string(1 << 20, 'x'), 8, "xxxxxxxx..."},
      {"cut before a letter, not inside it", "abЖЖ", 3, "ab..."},
      {"exactly the limit", "abcd", 4, "abcd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hp::outsideText(c.in, c.max), c.out);
  }
}

struct UrlCase {
  std::string in, out;
};

TEST(OutsideText, UrlsLoseUserInfoQueryAndFragment) {
  const UrlCase cases[] = {
      {"http://127.0.0.1:9/", "http://127.0.0.1:9/"},
      {"https://time.example/date", "https://time.example/date"},
      {"http://user:pw@127.0.0.1:9/x", "http://127.0.0.1:9/x"},
      {"http://user:p@ss@host", "http://host"},
      {"http://u:p?x@host/", "http://host/"},
      {"http://host/path?token=secret#frag", "http://host/path"},
      {"http://host/a#secret", "http://host/a"},
      {"user:pw@host/x?k=v", "host/x"},
      {"http://host/mail@box", "http://host/mail@box"},  // an '@' in the path is no user info
      {"http://host/\r\n[error] forged", "http://host/\\x0d\\x0a[error] forged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(hp::loggableUrl(c.in), c.out);
  }
}

}  // namespace
