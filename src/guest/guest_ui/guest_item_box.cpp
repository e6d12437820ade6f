/*
 * Appending reparents the child, keeps it in insertion order and asks for a fresh size; append()
 * itself never places it.
 */
#include "guest/guest_ui/guest_item_box.h"

GuestItemBox::GuestItemBox(QSizePolicy::Policy horizontal, QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(horizontal, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void GuestItemBox::append(QWidget *item)
{
    item->setParent(this);
    m_items.append(item);
    updateGeometry();
}
