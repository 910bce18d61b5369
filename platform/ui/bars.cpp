#include "platform/ui/bars.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>

namespace vz::ui {

StatusBar::StatusBar(QWidget* parent) : QFrame(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 1, 2, 1);
  row->setSpacing(2);
}

void StatusBar::SetPanels(const QVector<int>& widths) {
  auto* row = static_cast<QHBoxLayout*>(layout());
  for (QLabel* label : panels_) delete label->parentWidget();
  panels_.clear();
  pictures_.clear();
  for (int width : widths) {
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* inner = new QHBoxLayout(panel);
    inner->setContentsMargins(3, 0, 3, 0);
    inner->setSpacing(3);
    auto* picture = new QLabel(panel);
    picture->hide();
    auto* text = new QLabel(panel);
    inner->addWidget(picture);
    inner->addWidget(text, 1);
    if (width >= 0) {
      panel->setFixedWidth(width);
      row->addWidget(panel);
    } else {
      row->addWidget(panel, 1);
    }
    panels_.push_back(text);
    pictures_.push_back(picture);
  }
}

int StatusBar::PanelWidth(int panel) const {
  if (panel < 0 || panel >= panels_.size()) return 0;
  return panels_[panel]->parentWidget()->width();
}

void StatusBar::SetPanelText(int panel, const QString& text) {
  if (panel >= 0 && panel < panels_.size()) panels_[panel]->setText(text);
}

QString StatusBar::PanelText(int panel) const {
  return panel >= 0 && panel < panels_.size() ? panels_[panel]->text() : QString();
}

void StatusBar::SetPanelPicture(int panel, const QPixmap& picture) {
  if (panel < 0 || panel >= pictures_.size()) return;
  pictures_[panel]->setPixmap(picture);
  pictures_[panel]->setVisible(!picture.isNull());
}

ToolBar::ToolBar(QWidget* parent) : QToolBar(parent) {
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

int ToolBar::AddButton(const QString& caption, int image, const QString& tip, bool check) {
  QAction* action = addAction(images_.Icon(image), caption);
  action->setToolTip(tip.isEmpty() ? caption : tip);
  action->setCheckable(check);
  int position = int(buttons_.size());
  connect(action, &QAction::triggered, this, [this, position] { emit ButtonClicked(position); });
  buttons_.push_back(action);
  return position;
}

int ToolBar::AddSeparator() {
  buttons_.push_back(addSeparator());
  return int(buttons_.size()) - 1;
}

QAction* ToolBar::Button(int position) const {
  return position >= 0 && position < buttons_.size() ? buttons_[position] : nullptr;
}

void ToolBar::SetChecked(int position, bool checked) {
  if (QAction* action = Button(position)) action->setChecked(checked);
}

bool ToolBar::IsChecked(int position) const {
  QAction* action = Button(position);
  return action && action->isChecked();
}

void ToolBar::SetButtonEnabled(int position, bool enabled) {
  if (QAction* action = Button(position)) action->setEnabled(enabled);
}

void ToolBar::SetButtonVisible(int position, bool visible) {
  if (QAction* action = Button(position)) action->setVisible(visible);
}

void ToolBar::Press(int position) {
  QAction* action = Button(position);
  if (action && !action->isSeparator() && action->isEnabled()) action->trigger();
}

}  // namespace vz::ui
