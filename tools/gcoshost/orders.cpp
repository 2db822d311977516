/*
 * Holds the fixed catalogue and checks what a user enters at sign-on and in the order form.
 * CheckOrder tests customer, item and quantity in that order and returns at the first failure, so
 * a user sees one problem at a time; the reference is not tested. The trimmed and upper-cased
 * copies are local, so a caller that goes on to use a field has to normalise it again, for
 * instance before FindItem.
 */
#include "orders.h"

#include <array>
#include <cctype>

namespace zel::gcoshost {
namespace {

constexpr std::array<CatalogueItem, 6> kCatalogue = {{
    {"A100", "Bolt M10, zinc plated", 35},
    {"A200", "Nut M10, zinc plated", 12},
    {"B310", "Washer 10 mm", 4},
    {"C420", "Door hinge, steel", 390},
    {"D550", "Shelf bracket", 245},
    {"E660", "Cable tie, pack of 100", 680},
}};

bool AllDigits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

}  // namespace

std::span<const CatalogueItem> Catalogue() { return kCatalogue; }

const CatalogueItem* FindItem(std::string_view code) {
  for (const CatalogueItem& item : kCatalogue) {
    if (item.code == code) return &item;
  }
  return nullptr;
}

std::string Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string FormatCents(long cents) {
  // A remainder under 10 needs its own zero: 1205 gives 12, then ".0", then 5, so "12.05".
  const long fraction = cents % 100;
  return std::to_string(cents / 100) + (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
}

OrderProblem CheckOrder(const OrderEntry& order) {
  const std::string customer = Trim(order.customer);
  if (customer.empty()) return {OrderField::Customer, "Customer number is required"};
  if (!AllDigits(customer)) {
    return {OrderField::Customer, "Customer number: digits 0-9 only"};
  }
  const std::string item = Upper(Trim(order.item));
  if (item.empty()) return {OrderField::Item, "Item code is required (see the catalogue)"};
  if (FindItem(item) == nullptr) {
    return {OrderField::Item, "Item code " + item + " is not in the catalogue"};
  }
  const std::string quantity = Trim(order.quantity);
  if (quantity.empty()) return {OrderField::Quantity, "Quantity is required (1 to 999)"};
  // The tests run left to right: std::stoi sees digits only, at most three, so it can neither
  // throw nor exceed 999. "007" passes as 7, "0007" fails on its length and "0" on the last test.
  if (!AllDigits(quantity) || quantity.size() > 3 || std::stoi(quantity) < 1) {
    return {OrderField::Quantity, "Quantity must be a number from 1 to 999"};
  }
  return {};
}

std::string CheckSignOn(std::string_view user, std::string_view password) {
  if (Trim(user).empty()) return "Enter a user name (any name will do)";
  if (Upper(Trim(password)) != "DEMO") return "Password incorrect (this demo's password is demo)";
  return {};
}

}  // namespace zel::gcoshost
