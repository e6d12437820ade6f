#pragma once

#include <QIcon>
#include <QString>

// Icons of the sign-in screens that the design kit does not carry
// (":/signin/icons/<name>.svg": account_tree, mark_email_unread), else the
// kit's icon of that name.
QIcon signinIcon(const QString &name);
// Makes the sign-in screens' pictures (the introduction's slides) known to
// the kit's asset lookup.
void initSigninAssets();
