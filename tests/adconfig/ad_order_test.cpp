// The ad order table: rebuilding one order list and looking keywords up by position.

#include <gtest/gtest.h>

#include "adconfig/ad_order.h"

namespace fps {
namespace {

using Row = std::tuple<int, std::string, int>;

// Flattens the table into tuples in list order, so one comparison checks both the contents and the
// sequence of the rows.
std::vector<Row> rows_of(const AdOrderHandler& table) {
  std::vector<Row> rows;
  for (const auto& r : table.instance.ad_list) rows.emplace_back(r.AdOrder, r.AdOrderName, r.AdNumber);
  return rows;
}

TEST(AdOrderTest, RebuildingOneListRemovesOnlyItsRowsAndAppendsTheNewOnes) {
  AdOrderHandler table;
  table.rebuild(0, "admob,unity");
  table.rebuild(1, "fb,unity,admob,adcolony");
  table.rebuild(2, "unity");
  // The four old rows of list 1 go, and cb and irns join the end with positions counted from 0
  // again. List 2 therefore stands before list 1 in the expected rows.
  table.rebuild(1, "cb,irns");
  EXPECT_EQ(rows_of(table),
            (std::vector<Row>{{0, "admob", 0}, {0, "unity", 1}, {2, "unity", 0}, {1, "cb", 0}, {1, "irns", 1}}));
}

// Each comma separates two pieces, empty or not: "a,b," has two commas and gives three pieces, the
// last one empty, and an empty order string still gives one empty row.
TEST(AdOrderTest, PiecesAreSplitAtEveryCommaWithoutTrimming) {
  struct Case {
    std::string order;
    std::vector<std::string> pieces;
  } cases[] = {
      {"admob,,fb", {"admob", "", "fb"}},
      {"", {""}},
      {",", {"", ""}},
      {" admob , fb", {" admob ", " fb"}},
      {"startapp", {"startapp"}},
      {"a,b,", {"a", "b", ""}},
  };
  for (const auto& c : cases) {
    AdOrderHandler table;
    table.rebuild(3, c.order);
    std::vector<std::string> got;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) got.push_back(table.network_name(3, static_cast<int>(i)));
    EXPECT_EQ(got, c.pieces) << "order string '" << c.order << "'";
    // One position past the last piece gives "null", which tells a missing row from an empty
    // piece, returned as "".
    EXPECT_EQ(table.network_name(3, static_cast<int>(c.pieces.size())), "null") << c.order;
  }
}

TEST(AdOrderTest, LookupGivesNullForMissingRowsAndTheFirstMatchOtherwise) {
  AdOrderHandler table;
  EXPECT_EQ(table.network_name(0, 0), "null");  // before any document
  table.rebuild(2, "unity,fb,adcolony");
  EXPECT_EQ(table.network_name(2, 2), "adcolony");
  EXPECT_EQ(table.network_name(2, 3), "null");
  EXPECT_EQ(table.network_name(2, -1), "null");
  EXPECT_EQ(table.network_name(7, 0), "null");
  // Rows added by hand can repeat a pair: the first in list order wins.
  table.add_data(2, "late", 0);
  EXPECT_EQ(table.network_name(2, 0), "unity");
}

}  // namespace
}  // namespace fps
