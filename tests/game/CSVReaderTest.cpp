/*
 * Checks how CSV text becomes typed rows: a line scanner and a cell scanner cut the text, the
 * first line names the columns, and later cells become integers, floats or texts. Whole rows are
 * compared, so a missing or surplus cell fails too. The scanners are also held against the regular
 * expressions that CSVReader publishes, on chosen and on seeded random texts. The last tests cover
 * file line numbers and reading from a folder.
 */
#include "persistence/CSVReader.h"

#include <gtest/gtest.h>

#include "../TestFolder.h"

#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/Log.h"
#include "platform/Random.h"

namespace anvil {
namespace {

CsvValue Int(int32_t v) { return CsvValue(v); }
CsvValue Float(float v) { return CsvValue(v); }
CsvValue Text(const char* v) { return CsvValue(std::string(v)); }

struct ParseCase {
  const char* what;
  std::string text;
  std::vector<CsvRow> rows;
};

TEST(CSVReaderTest, ParsesTablesAsDescribed) {
  // Two orders matter here. A row is judged empty by its raw first cell, before quotes are
  // trimmed, so `"",2` gives a row and `,2` does not. Quotes and backslashes go before a number is
  // tried, so `\12` becomes the integer 12.
  const std::vector<ParseCase> cases = {
      {"trailing empty line is skipped", "A,B\n1,2\n", {{{"A", Int(1)}, {"B", Int(2)}}}},
      {"integer, float and text", "A,B,C\n12,1.5,abc",
       {{{"A", Int(12)}, {"B", Float(1.5f)}, {"C", Text("abc")}}}},
      {"short row keeps only its cells", "A,B,C\n1,2", {{{"A", Int(1)}, {"B", Int(2)}}}},
      {"cells beyond the header are dropped", "A\n1,2", {{{"A", Int(1)}}}},
      {"empty middle cell is an empty text", "A,B,C\n1,,3", {{{"A", Int(1)}, {"B", Text("")}, {"C", Int(3)}}}},
      {"quoted comma does not split", "A,B\n\"x,y\",2", {{{"A", Text("x,y")}, {"B", Int(2)}}}},
      {"quoted number", "A\n\"12\"", {{{"A", Int(12)}}}},
      {"all quotes at both ends go", "A\n\"\"x\"\"", {{{"A", Text("x")}}}},
      {"inner quotes stay", "A\nx\"y", {{{"A", Text("x\"y")}}}},
      {"backslashes are removed, then the number parses", "A,B\n\\12,a\\\\b\\",
       {{{"A", Int(12)}, {"B", Text("ab")}}}},
      {"CR LF", "A,B\r\n1,2\r\n3,4\r\n", {{{"A", Int(1)}, {"B", Int(2)}}, {{"A", Int(3)}, {"B", Int(4)}}}},
      {"LF CR", "A\n\r1\n\r2", {{{"A", Int(1)}}, {{"A", Int(2)}}}},
      {"CR", "A\r1\r2\r", {{{"A", Int(1)}}, {{"A", Int(2)}}}},
      {"CR LF then CR is two breaks", "A\r\n\r1", {{{"A", Int(1)}}}},
      {"row with empty first cell is skipped", "A,B\n,2\n3,4", {{{"A", Int(3)}, {"B", Int(4)}}}},
      {"quoted empty first cell is not empty", "A,B\n\"\",2", {{{"A", Text("")}, {"B", Int(2)}}}},
      {"header cells are kept as they stand", "\"A\", B\n1,2", {{{"\"A\"", Int(1)}, {" B", Int(2)}}}},
      {"only a header gives no rows", "A,B", {}},
      {"header and empty line give no rows", "A,B\n", {}},
      {"empty text gives no rows", "", {}},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(CSVReader::Parse(c.text), c.rows) << c.what;
  }
}

TEST(CSVReaderTest, CellTextsParseAsIntegerThenFloatThenText) {
  struct Case { const char* cell; CsvValue value; };
  // A number must fill the whole cell, so `5 ` stays text. 2147483648 is one past the int32 range
  // and falls to float; 1e99 is past the float range and falls to text. The smallest integer is
  // written as a subtraction because the literal 2147483648 does not fit an int.
  const Case cases[] = {
      {"12", Int(12)}, {"-7", Int(-7)}, {"+7", Int(7)}, {"0", Int(0)}, {"-0", Int(0)},
      {"2147483647", Int(2147483647)}, {"-2147483648", Int(-2147483647 - 1)},
      {"2147483648", Float(2147483648.0f)}, {"99999999999999999999", Float(1e20f)},
      {"1.5", Float(1.5f)}, {"-2.25", Float(-2.25f)}, {"1e3", Float(1000.0f)}, {"1.0", Float(1.0f)},
      {".5", Float(0.5f)}, {"+2.5", Float(2.5f)},
      {"abc", Text("abc")}, {"", Text("")}, {" 5", Text(" 5")}, {"5 ", Text("5 ")}, {"1,5", Text("1,5")},
      {"inf", Text("inf")}, {"NaN", Text("NaN")}, {"0x10", Text("0x10")}, {".", Text(".")}, {"-", Text("-")},
      {"+-1", Text("+-1")}, {"1e", Text("1e")}, {"1e99", Text("1e99")}, {"12abc", Text("12abc")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CsvValue::FromCell(c.cell), c.value) << '"' << c.cell << '"';
  }
}

TEST(CSVReaderTest, ValuesGoBackToTextTheWayReadersTakeIntegers) {
  struct Case { const char* cell; const char* text; std::optional<int32_t> integer; };
  // ToInt goes by value, not by stored type: 1e3 is held as a float yet yields 1000, while 1.5 has
  // a fraction and 2147483648 exceeds int32, so both yield nothing.
  const Case cases[] = {
      {"12", "12", 12}, {"-7", "-7", -7}, {"1.5", "1.5", std::nullopt}, {"-2.25", "-2.25", std::nullopt},
      {"1e3", "1000", 1000}, {"1.0", "1", 1}, {"2147483648", "2147483648", std::nullopt},
      {"0.1", "0.1", std::nullopt}, {"abc", "abc", std::nullopt}, {"1e20", "1e+20", std::nullopt},
  };
  for (const Case& c : cases) {
    const CsvValue value = CsvValue::FromCell(c.cell);
    EXPECT_EQ(value.ToText(), c.text) << c.cell;
    EXPECT_EQ(value.ToInt(), c.integer) << c.cell;
  }
  EXPECT_TRUE(CsvValue::FromCell("12").IsInt());
  EXPECT_EQ(CsvValue::FromCell("12").AsInt(), 12);
  // AsInt reads the stored type without converting, so a float cell throws where ToInt returns an
  // empty optional.
  EXPECT_THROW(static_cast<void>(CsvValue::FromCell("1.5").AsInt()), std::bad_variant_access);
}

const std::regex& CellRe() {
  static const std::regex re{std::string(CSVReader::SPLIT_RE)};
  return re;
}
const std::regex& LineRe() {
  static const std::regex re{std::string(CSVReader::LINE_SPLIT_RE)};
  return re;
}

// Splits the way a regular-expression split does: the pieces between matches, empty ones included.
std::vector<std::string> RegexSplit(const std::string& text, const std::regex& re) {
  std::vector<std::string> pieces;
  size_t begin = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    pieces.push_back(text.substr(begin, static_cast<size_t>(it->position()) - begin));
    begin = static_cast<size_t>(it->position() + it->length());
  }
  // The tail is added even when nothing matched, so n matches give n + 1 pieces: an empty text
  // gives one empty piece.
  pieces.push_back(text.substr(begin));
  return pieces;
}

TEST(CSVReaderTest, CellSplitMatchesTheRegularExpression) {
  const std::vector<std::string> lines = {
      "", ",", "a,b,c", "a,,c,", "\"a,b\",c", "a,\"b,c\"", "\"a,b\",\"c,d\",e", "\"\",\"\"", "a,\"b",
      "a,\"b,c", "\"a\"\"b,c\",d", "a\"b\"c,d", ",\",\",", "\"\"\",\"\"\",x",
  };
  for (const std::string& line : lines) {
    // A comma splits when an even number of quotes follows it. In `"a,b",c` the first comma has
    // one quote after it and stays; the second has none and splits.
    EXPECT_EQ(CSVReader::SplitCells(line), RegexSplit(line, CellRe())) << line;
  }
  EXPECT_EQ(CSVReader::SplitCells("a,\"b,c\",d"), (std::vector<std::string>{"a", "\"b,c\"", "d"}));
  // An odd quote hides the commas before it from splitting.
  EXPECT_EQ(CSVReader::SplitCells("a,\"b,c"), (std::vector<std::string>{"a,\"b", "c"}));
}

TEST(CSVReaderTest, LineSplitMatchesTheRegularExpression) {
  const std::vector<std::string> texts = {
      "", "a", "a\n", "a\r\nb", "a\n\rb", "a\rb", "a\r\n\rb", "a\n\r\nb", "a\r\rb", "a\n\nb", "\r\n\n\r\r\n",
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(CSVReader::SplitLines(text), RegexSplit(text, LineRe()))
        << testing::PrintToString(text);
  }
  // CR LF is one break and the CR left over a second, with an empty line between them. Three
  // separate breaks would give four pieces.
  EXPECT_EQ(CSVReader::SplitLines("a\r\n\rb"), (std::vector<std::string>{"a", "", "b"}));
}

TEST(CSVReaderTest, ScannersMatchTheRegularExpressionsOnRandomTexts) {
  Random random(20240611);
  // So few characters make CR LF pairs and unbalanced quotes frequent, and the fixed seed brings a
  // failing text back on the next run. The index drawn below must stay under 6, the length of this
  // array.
  const char alphabet[] = {'a', ',', '"', '\\', '\r', '\n'};
  for (int n = 0; n < 1000; ++n) {
    std::string text;
    const int length = random.Range(0, 16);
    for (int i = 0; i < length; ++i) text.push_back(alphabet[random.Range(0, 6)]);
    const std::vector<std::string> lines = CSVReader::SplitLines(text);
    ASSERT_EQ(lines, RegexSplit(text, LineRe())) << testing::PrintToString(text);
    for (const std::string& line : lines) {
      ASSERT_EQ(CSVReader::SplitCells(line), RegexSplit(line, CellRe()))
          << testing::PrintToString(line);
    }
  }
}

TEST(CSVReaderTest, TableKeepsHeaderAndFileLineOfEachRow) {
  const CsvTable table = CSVReader::ParseTable("Row,Rank0\r\n\r\n0,5\r\n,9\r\n1,7\r\n");
  EXPECT_EQ(table.columns, (std::vector<std::string>{"Row", "Rank0"}));
  EXPECT_EQ(table.lines, (std::vector<int>{3, 5}));
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[1].at("Rank0"), Int(7));
}

TEST(CSVReaderTest, ReadsANamedResource) {
  const std::filesystem::path folder = test::FreshTestFolder("CSVReader");
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // read. Binary mode keeps CR LF as written.
  std::ofstream(folder / "Table.csv", std::ios::binary) << "A,B\r\n1,x\r\n";
  const TextResources resources(folder.string());

  EXPECT_EQ(CSVReader::Read(resources, "Table"), (std::vector<CsvRow>{{{"A", Int(1)}, {"B", Text("x")}}}));
  // Capture starts after the good read, so the error found below belongs to the missing name.
  ScopedLogCapture log;
  EXPECT_TRUE(CSVReader::Read(resources, "Missing").empty());
  EXPECT_TRUE(log.Contains("Missing", LogLevel::Error));
}

}  // namespace
}  // namespace anvil
