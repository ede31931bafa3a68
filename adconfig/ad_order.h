#pragma once
// The ad order table: for each order number (0 start, 1 gameplay, 2 exit, 3 rewarded video),
// the network keywords to try, by position. Filled from the order strings of the
// configuration documents; read by the mediation.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fps {

// The most entries one order list may hold. There are nine network keywords; a longer list
// is no ad order but a hostile document, and a document holding one is refused whole.
inline constexpr std::size_t kMaxOrderEntries = 64;

// One row: network keyword `AdOrderName` at position `AdNumber` of order list `AdOrder`.
struct AdOrderData {
  AdOrderData(int ad_order, std::string ad_order_name, int ad_number)
      : AdOrder(ad_order), AdOrderName(std::move(ad_order_name)), AdNumber(ad_number) {}

  int AdOrder;
  std::string AdOrderName;  // exactly as it stood in the order string, spaces and all
  int AdNumber;
};

// The rows in insertion order.
struct AdOrderList {
  std::vector<AdOrderData> ad_list;

  void add_Addata(int ad_order, std::string ad_order_name, int ad_number);
};

struct AdOrderHandler {
  AdOrderList instance;

  void add_data(int ad_order, std::string ad_order_name, int ad_number);
  // Replaces the order list of `ad_order` with the pieces of `order` split at every comma
  // (no trimming; empty pieces stay). The other lists keep their rows and relative order.
  // Linear in the table's rows and the string's length.
  void rebuild(int ad_order, std::string_view order);
  // The keyword of the first row with this order number and position; "null" when none.
  std::string network_name(int ad_order, int position) const;
};

}  // namespace fps
