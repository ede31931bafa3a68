#include "adconfig/ad_order.h"

namespace fps {

void AdOrderList::add_Addata(int ad_order, std::string ad_order_name, int ad_number) {
  ad_list.emplace_back(ad_order, std::move(ad_order_name), ad_number);
}

void AdOrderHandler::add_data(int ad_order, std::string ad_order_name, int ad_number) {
  instance.add_Addata(ad_order, std::move(ad_order_name), ad_number);
}

void AdOrderHandler::rebuild(int ad_order, std::string_view order) {
  // One pass that keeps the other lists' rows in their order (erasing row by row would
  // move the tail once per removed row).
  std::erase_if(instance.ad_list, [ad_order](const AdOrderData& row) { return row.AdOrder == ad_order; });
  int position = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = order.find(',', start);
    std::string_view piece =
        order.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    add_data(ad_order, std::string(piece), position++);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

std::string AdOrderHandler::network_name(int ad_order, int position) const {
  for (const auto& row : instance.ad_list) {
    if (row.AdOrder == ad_order && row.AdNumber == position) return row.AdOrderName;
  }
  return "null";
}

}  // namespace fps
