// A dialog host for the tours that shows the next print previews as the real preview window, writes each
// into the picture's file and closes it; every other box goes to the host it replaced.
#pragma once

#include <QPrintPreviewDialog>
#include <QPrinter>

#include "apps/screenshots/tour.h"
#include "platform/ui/dialogs.h"

namespace vz {

class PreviewShooter : public ui::DialogHost {
 public:
  PreviewShooter(const QString& dir, QString name) : dir_(dir), name_(std::move(name)) {
    previous_ = ui::SetDialogHost(this);
  }
  ~PreviewShooter() override { ui::SetDialogHost(previous_); }

  ui::DialogAnswer Ask(const ui::DialogRequest& request) override {
    if (request.kind != ui::DialogKind::PrintPreview) return previous_->Ask(request);
    QPrintPreviewDialog preview(request.printer);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&](QPrinter* printer) { request.paint(printer); });
    preview.resize(900, 1040);
    preview.show();
    Settle(200);
    (void)Shoot(preview, dir_, name_);
    preview.close();
    return ui::DialogAnswer();
  }

 private:
  QString dir_;
  QString name_;
  ui::DialogHost* previous_;
};

}  // namespace vz
