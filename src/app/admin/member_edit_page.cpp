#include "app/admin/member_edit_page.h"

// Least form until the page is built.
MemberEditPage::MemberEditPage(const UserModel &user, const FamilyMemberModel &member, QWidget *parent)
    : Page(parent), m_user(user), m_member(member)
{
    setObjectName(QStringLiteral("MemberEditPage"));
}
