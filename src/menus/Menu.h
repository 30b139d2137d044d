#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qm::menus {

class MenuItem;

// What a menu is registered as with the application. Front ends without such menus keep the
// registration in the model and show the menu as it is.
enum class MenuRole { None, Services, Windows, Help };

class Menu {
  public:
    explicit Menu(std::string title = "") : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }
    void addItem(std::shared_ptr<MenuItem> item) { items_.push_back(std::move(item)); }

    MenuRole role() const { return role_; }
    void setRole(MenuRole role) { role_ = role; }

  private:
    std::string title_;
    std::vector<std::shared_ptr<MenuItem>> items_;
    MenuRole role_ = MenuRole::None;
};

}  // namespace qm::menus
