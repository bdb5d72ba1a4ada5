#pragma once

#include <QString>

// A media ID as an operator types or pastes it: in either case, with spaces or dashes
// between the pairs, in full (16 digits) or without its check byte (14).
struct MediaIdInput
{
    // 16 upper-case hexadecimal digits; empty when the text is no media ID.
    QString mediaId;
    // Why the text is no media ID, or a doubt about the one it is (a check byte that does
    // not match); empty when all is well.
    QString note;

    static MediaIdInput parse(const QString &typed);
};
