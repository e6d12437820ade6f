#pragma once

#include "models/family_models.h"
#include "ui_base/navigation.h"

// Creates one family member or edits one.
class MemberEditPage : public Page {
    Q_OBJECT
public:
    MemberEditPage(const UserModel &user, const FamilyMemberModel &member, QWidget *parent = nullptr);

private:
    UserModel m_user;
    FamilyMemberModel m_member;
};
