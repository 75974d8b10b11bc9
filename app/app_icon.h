#pragma once

#include <QIcon>

// Verbatrix's icon in every size it is drawn in, for windows and the task bar.
QIcon applicationIcon();
