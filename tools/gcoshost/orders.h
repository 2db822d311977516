#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zel::gcoshost {

struct CatalogueItem {
  std::string_view code;
  std::string_view name;
  int priceCents = 0;
};

// The demo's fixed catalogue.
std::span<const CatalogueItem> Catalogue();
// The item with this code (upper case), or nullptr.
const CatalogueItem* FindItem(std::string_view code);

// The four fields of the order form, in the order they are transmitted.
struct OrderEntry {
  std::string customer;
  std::string item;
  std::string quantity;
  std::string reference;
};

enum class OrderField { None = -1, Customer = 0, Item = 1, Quantity = 2, Reference = 3 };

// The first field in form order that is wrong, with the message that says why.
struct OrderProblem {
  OrderField field = OrderField::None;
  std::string message;
};

// Customer number: digits only, required; item code: in the catalogue (any case); quantity:
// 1 to 999 (blanks around it are taken away); reference: anything, may be empty.
OrderProblem CheckOrder(const OrderEntry& order);

// Sign-on: any user name that is not blank, and the password "demo" in any case.
std::string CheckSignOn(std::string_view user, std::string_view password);

std::string Trim(std::string_view text);
std::string Upper(std::string_view text);
// 1234 cents as "12.34".
std::string FormatCents(long cents);

}  // namespace zel::gcoshost
