/*
 * Draws an enlarged square into an image of fixed size and hands the label a fresh pixmap of it on
 * each call.
 */
#include "ui/dialogs/magnify.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

TMagnifyForm* MagnifyForm = nullptr;

TMagnifyForm::TMagnifyForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      image_(side, side, QImage::Format_RGB32),
      view_(new QLabel(this))
{
  setObjectName("MagnifyForm");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(side, side);
  view_->setObjectName("Image1");
  view_->setGeometry(0, 0, side, side);
  image_.fill(Qt::white);
  view_->setPixmap(QPixmap::fromImage(image_));
  MagnifyForm = this;
}

TMagnifyForm::~TMagnifyForm()
{
  if (MagnifyForm == this)
    MagnifyForm = nullptr;
}

void TMagnifyForm::magnify(const QImage& source, QPoint point)
{
  image_.fill(Qt::white);
  {
    // The block ends the painter before the image is read.
    QPainter painter(&image_);
    // Point (100, 50) takes columns 68 to 131 and rows 18 to 81: 64 pixels stretched to 128, with
    // the point at (64, 64) under the cross.
    const QRect square(point.x() - radius, point.y() - radius, 2 * radius, 2 * radius);
    painter.drawImage(QRect(0, 0, side, side), source, square);
    painter.setPen(Qt::black);
    painter.drawLine(side / 2, 0, side / 2, side);
    painter.drawLine(0, side / 2, side, side / 2);
  }
  view_->setPixmap(QPixmap::fromImage(image_));
}
