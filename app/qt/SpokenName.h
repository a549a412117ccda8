// What a screen reader hears of a text that the windows show: the text without the blanks around
// it (a string shown with a trailing blank to keep it clear of what follows) and without the
// colon that ends a label. The text shown stays as it is.
#pragma once
#include <QString>

QString SpokenName(QString text);
