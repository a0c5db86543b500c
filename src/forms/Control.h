#pragma once
// The base of every control: identity (name, optional index), a free text tag,
// a caption or text, a place in the focus order, geometry, colours and the
// event handlers that the program binds.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "forms/Geometry.h"

namespace melotar::forms {

class Application;
class Form;
class Frame;
class Painter;

using Handler = std::function<void()>;

// The index of a control that is not part of a control array.
inline constexpr int kNoIndex = -1;

class Control {
 public:
  Control(Form& form, std::string name, int index);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  int index() const { return index_; }  // kNoIndex outside a control array
  Form& form() const { return form_; }
  // The frame that holds this control, or nullptr when it sits on the form.
  Frame* container() const { return container_; }

  // Free text kept for the program; the engine never reads it.
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }

  // Caption (labels, buttons, frames, menus) or text (text boxes; the
  // selected entry of a list). Setting either redraws the control and
  // presents the screen at once when its form is visible, also while a
  // handler runs. "&x" marks x as the access letter; "&&" shows one "&".
  virtual const std::string& caption() const { return caption_; }
  virtual void setCaption(std::string caption);
  virtual std::string text() const { return caption(); }
  virtual void setText(std::string text) { setCaption(std::move(text)); }

  // Place in the focus order (Tab / Shift+Tab); ties keep creation order.
  int tabIndex() const { return tabIndex_; }
  void setTabIndex(int tabIndex) { tabIndex_ = tabIndex; }

  const Rect& rect() const { return rect_; }
  void setRect(const Rect& rect);

  bool visible() const { return visible_; }
  bool enabled() const { return enabled_; }

  // Colours; a control that was never given its own uses its form's.
  ColorPair colors() const;
  void setColors(ColorPair colors);

  // Whether this kind of control can hold the focus (labels, frames, timers
  // and menus never do); canFocus() also asks visible and enabled.
  virtual bool takesFocus() const { return false; }
  bool canFocus() const;
  bool hasFocus() const;
  // Moves the focus of the form here (ignored when the control cannot take it).
  void setFocus();

  // Event handlers; an empty one means the event does nothing.
  Handler onClick;
  Handler onDoubleClick;
  Handler onChange;
  Handler onPathChange;

  // Runs a handler if bound (the engine and the program both use these).
  void click();
  void doubleClick();

  // ---- engine side -------------------------------------------------------
  // The access letter of the caption in upper case, or 0.
  virtual char accessLetter() const;
  // Draws the control; the painter's origin is the control's top left cell.
  virtual void draw(Painter& painter) const = 0;
  // Draws what lies over other controls (an open drop-down); origin as draw.
  virtual void drawOverlay(Painter&) const {}
  // The overlay's cells relative to the control's top left, when shown.
  virtual std::optional<Rect> overlayRect() const { return std::nullopt; }
  // A key while focused; true when the control used it.
  virtual bool handleKey(const std::string&) { return false; }
  // A mouse click at a cell relative to the control's top left.
  virtual void handleMouse(int /*row*/, int /*col*/, bool /*doubleClick*/) {}
  // Where the text cursor stands while focused (relative), if shown.
  virtual std::optional<std::pair<int, int>> cursorCell() const { return std::nullopt; }
  // Whether the control occupies cells of its form (timers and menus do not).
  virtual bool hasArea() const { return true; }
  // Called after the rectangle changed.
  virtual void rectChanged() {}
  // Called when the focus leaves the control.
  virtual void focusLost() {}
  // Called when the form loads (is first shown): timers start, directory
  // and file lists read their directory.
  virtual void formLoaded() {}
  // Whether the control holds others (a frame): drawn beneath them, and
  // reached by a click only where none of them lies.
  virtual bool holdsControls() const { return false; }
  // Whether Enter (the default button) or Esc (the cancel button) presses
  // it wherever the focus stands on its form.
  virtual bool pressedByEnter() const { return false; }
  virtual bool pressedByEsc() const { return false; }
  // What the control's access letter does: the focus moves on past it (a
  // label), it is pressed (a button, which also takes a plain letter so),
  // or the focus goes to the first control inside it (a frame).
  enum class AccessLetterAction { FocusNext, Press, FocusInside };
  virtual AccessLetterAction accessLetterAction() const { return AccessLetterAction::FocusNext; }
  // The control's rectangle in 0-based screen cells.
  Rect screenRect() const;
  void setContainer(Frame* frame) { container_ = frame; }

 protected:
  // Redraws and presents when the form is visible.
  void refresh() const;
  // Runs a handler if bound.
  static void fire(const Handler& handler);

 private:
  Form& form_;
  std::string name_;
  int index_;
  Frame* container_ = nullptr;
  std::string tag_;
  std::string caption_;
  int tabIndex_ = 0;
  Rect rect_;
  bool visible_ = true;
  bool enabled_ = true;
  std::optional<ColorPair> colors_;
};

}  // namespace melotar::forms
