/*
 * Checks the conversions StrToInt and StrToBool against tables of texts. A row gives either the
 * expected value or nullopt, which means that the call must throw a ConvertError quoting the text
 * unchanged. Both loops go on after a failed row, so one run shows each wrong row.
 */
#include <gtest/gtest.h>

#include <optional>

#include "package/Convert.h"
#include "platform/Error.h"

namespace {

struct IntCase {
  const wchar_t* text;
  std::optional<int32_t> value;  // nullopt: a conversion error
};

TEST(StrToInt, Table) {
  // Decimal numbers must fit a signed 32-bit integer, while hexadecimal ones may fill all 32 bits:
  // $FFFFFFFF gives -1, and $100000000 is refused. Leading spaces are skipped; a trailing space or
  // a leading tab is an error.
  const IntCase cases[] = {
      {L"0", 0},
      {L"-1", -1},
      {L"+17", 17},
      {L"   42", 42},
      {L"2147483647", 2147483647},
      {L"-2147483648", INT32_MIN},
      {L"0010", 10},
      {L"$FF", 255},
      {L"xff", 255},
      {L"X10", 16},
      {L"0x1A", 26},
      {L"0X1a", 26},
      {L"-$10", -16},
      {L"$FFFFFFFF", -1},
      {L"$7FFFFFFF", 2147483647},
      {L"", std::nullopt},
      {L"   ", std::nullopt},
      {L"-", std::nullopt},
      {L"$", std::nullopt},
      {L"0x", std::nullopt},
      {L"12 ", std::nullopt},
      {L"12a", std::nullopt},
      {L"1.5", std::nullopt},
      {L"2147483648", std::nullopt},
      {L"-2147483649", std::nullopt},
      {L"4294967296", std::nullopt},
      {L"$100000000", std::nullopt},
      {L"\t5", std::nullopt},
      {L"--5", std::nullopt},
  };
  for (const IntCase& c : cases) {
    // Blank texts would be invisible in a trace, so it gives the length and the row's index,
    // counted from 0.
    SCOPED_TRACE(testing::Message()
                 << "text of " << wcslen(c.text) << " characters, case " << (&c - cases));
    if (c.value) {
      EXPECT_EQ(package::StrToInt(c.text), *c.value);
    } else {
      try {
        package::StrToInt(c.text);
        // Reached when no exception came: the text was converted although the row calls it an
        // error.
        ADD_FAILURE() << "accepted";
      } catch (const platform::ConvertError& e) {
        EXPECT_EQ(e.Message(), L"'" + std::wstring(c.text) + L"' is not a valid integer value");
      }
    }
  }
}

struct BoolCase {
  const wchar_t* text;
  std::optional<bool> value;
};

// The test runs with Russian settings, where the decimal separator is ",".
TEST(StrToBool, Table) {
  // With the comma as separator "0,5" is a number other than zero, hence true, while "0.5" is no
  // number at all. Spaces are allowed on both sides here, unlike in StrToInt.
  const BoolCase cases[] = {
      {L"-1", true},
      {L"0", false},
      {L"1", true},
      {L"2", true},
      {L"True", true},
      {L"true", true},
      {L"TRUE", true},
      {L"False", false},
      {L"fAlSe", false},
      {L"0,5", true},
      {L"0,0", false},
      {L"-0", false},
      {L"1e3", true},
      {L" 0 ", false},
      {L",5", true},
      {L"0.5", std::nullopt},
      {L"", std::nullopt},
      {L"yes", std::nullopt},
      {L"Truex", std::nullopt},
      {L"1e", std::nullopt},
      {L"-", std::nullopt},
  };
  for (const BoolCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    if (c.value) {
      EXPECT_EQ(package::StrToBool(c.text), *c.value);
    } else {
      try {
        package::StrToBool(c.text);
        ADD_FAILURE() << "accepted";
      } catch (const platform::ConvertError& e) {
        EXPECT_EQ(e.Message(), L"'" + std::wstring(c.text) + L"' is not a valid boolean value");
      }
    }
  }
}

}  // namespace
