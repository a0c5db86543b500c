#pragma once
// A form: a window with a title bar, a border, an optional menu bar and
// controls. It belongs to an Application (Application::addForm). It is
// loaded, and its onLoad runs, the first time it is shown; hiding keeps it
// loaded with all its state.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "forms/Control.h"
#include "forms/Frame.h"
#include "forms/Geometry.h"
#include "forms/Menu.h"

namespace melotar::forms {

// Border styles: 0 none, 1 fixed single line, 2 sizable (looks as 1),
// 3 fixed double line, 4 fixed tool window (looks as 5), 5 sizable tool
// window: a double-line border whose title sits on a solid bar.
enum BorderStyle : int {
  kBorderNone = 0,
  kBorderFixedSingle = 1,
  kBorderSizable = 2,
  kBorderFixedDouble = 3,
  kBorderFixedToolWindow = 4,
  kBorderSizableToolWindow = 5,
};

class Form {
 public:
  Form(Application& app, std::string name);
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Application& app() const { return app_; }
  const std::string& name() const { return name_; }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }

  // Title bar caption (redraws at once when visible).
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);
  // Position and outer size in cells of the 80x25 screen (0-based top/left).
  const Rect& rect() const { return rect_; }
  void setRect(const Rect& rect);
  int borderStyle() const { return borderStyle_; }
  void setBorderStyle(int style);
  void setMinButton(bool shown);
  bool minimized() const { return minimized_; }
  void setMinimized(bool minimized);
  // Colours of the form; controls without their own colours use them.
  ColorPair colors() const { return colors_; }
  void setColors(ColorPair colors);

  // The client area in screen cells: inside the border, below the menu bar
  // when the form has one.
  Rect clientRect() const;

  // Controls. Rectangles are relative to the client area; `index` makes
  // the control part of a control array. addIn places it inside a frame.
  template <class T>
  T& add(std::string name, Rect rect = {}, int index = kNoIndex) {
    static_assert(std::is_base_of_v<Control, T>);
    auto control = std::make_unique<T>(*this, std::move(name), index);
    T& ref = *control;
    adopt(std::move(control), rect, nullptr);
    return ref;
  }
  template <class T>
  T& addIn(Frame& frame, std::string name, Rect rect = {}, int index = kNoIndex) {
    static_assert(std::is_base_of_v<Control, T>);
    auto control = std::make_unique<T>(*this, std::move(name), index);
    T& ref = *control;
    adopt(std::move(control), rect, &frame);
    return ref;
  }
  // The menu bar, created empty on first use.
  MenuBar& menuBar();
  bool hasMenuBar() const;  // has a bar with at least one menu

  // A control (menus and menu entries included) by name, without regard to
  // case, and index (kNoIndex for one outside an array); nullptr if none.
  Control* findControl(std::string_view name, int index = kNoIndex) const;
  template <class T>
  T* find(std::string_view name, int index = kNoIndex) const {
    return dynamic_cast<T*>(findControl(name, index));
  }
  // The timers among the controls, in creation order: each registers itself, so the
  // event loop looks at these alone.
  const std::vector<class Timer*>& timers() const { return timers_; }
  void addTimer(class Timer& timer) { timers_.push_back(&timer); }

  // Handlers of the form itself.
  Handler onLoad;
  // A key that neither the menus, the focus keys nor the focused control
  // took, before the form's own use of Enter, Esc and letters: true when the
  // program acted on it (then nothing else does).
  std::function<bool(const std::string&)> onOtherKey;

  bool loaded() const { return loaded_; }
  bool visible() const { return visible_; }
  // Loads the form on first showing (runs onLoad before it appears), makes
  // it visible on top and gives it the keyboard. Returns at once.
  void show();
  // Shows the form and runs a nested event loop until it hides (or the
  // program quits); meanwhile only this form takes keys and clicks.
  void showModal();
  bool modal() const { return modal_; }
  void hide();

  // Focus: the control that takes keys, or nullptr.
  Control* focused() const { return focused_; }
  void setFocus(Control* control);
  // Moves the focus forward (Tab) or back (Shift+Tab) in the focus order.
  void moveFocus(bool forward);
  // The controls that can take the focus, in focus order.
  std::vector<Control*> focusOrder() const;
  // Has a menu bar or a control that can take the focus: keys can act here.
  bool takesKeys() const { return hasMenuBar() || !focusOrder().empty(); }

  // ---- engine side
  void refresh() const;  // redraws everything and presents, when visible
  void draw(class Painter& screenPainter, bool active) const;
  // A key for this form (menu, focus, access letters, default/cancel).
  void handleKey(const std::string& key);
  // A click at 0-based screen cells inside this form.
  void handleMouse(int row, int col, bool doubleClick);
  // Which control has its overlay at the screen cell, if any.
  Control* overlayAt(int row, int col) const;
  // Focuses the first control of the focus order if none has the focus.
  void ensureFocus();
  // Alt+letter on the controls: true when a control used it.
  bool pressAccessLetter(char letter);

 private:
  friend class MenuBar;
  friend class Menu;
  void adopt(std::unique_ptr<Control> control, Rect rect, Frame* frame);
  Control* controlAt(int row, int col) const;
  void drawBorder(Painter& screenPainter, bool active) const;
  void drawControl(Painter& screenPainter, const Control& control) const;
  bool controlShown(const Control& control) const;
  void moveFocusPast(const Control& control);
  Control* buttonWhere(bool cancel) const;

  Application& app_;
  std::string name_;
  std::string tag_;
  std::string caption_;
  Rect rect_{0, 0, 10, 30};
  int borderStyle_ = kBorderSizable;
  bool minButton_ = true;
  bool minimized_ = false;
  ColorPair colors_{0, 7};
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<class Timer*> timers_;
  std::unique_ptr<MenuBar> menuBar_;
  Control* focused_ = nullptr;
  bool loaded_ = false;
  bool visible_ = false;
  bool modal_ = false;
};

}  // namespace melotar::forms
