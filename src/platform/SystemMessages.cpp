// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SystemMessages.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {
// Sorted by code.
constexpr std::pair<int, const char*> kTexts[] = {
    {-2146893022, "The server's certificate does not match the host name"},
    {-2146893019, "The server's certificate is not trusted"},
    {-2146893018, "The secure connection failed"},
    {1, "Incorrect function"},
    {2, "The system cannot find the file specified"},
    {3, "The system cannot find the path specified"},
    {4, "The system cannot open the file"},
    {5, "Access is denied"},
    {8, "Not enough memory resources are available to process this command"},
    {11, "An attempt was made to load a program with an incorrect format"},
    {13, "The data is invalid"},
    {14, "Not enough memory resources are available to complete this operation"},
    {21, "The device is not ready"},
    {31, "A device attached to the system is not functioning"},
    {32, "The process cannot access the file because it is being used by another process"},
    {87, "The parameter is incorrect"},
    {112, "There is not enough space on the disk"},
    {123, "The filename, directory name, or volume label syntax is incorrect"},
    {160, "One or more arguments are not correct"},
    {183, "Cannot create a file when that file already exists"},
    {206, "The filename or extension is too long"},
    {258, "The wait operation timed out"},
    {1117, "The request could not be performed because of an I/O device error"},
    {1150, "The specified program requires a newer version of the operating system"},
    {1155, "No application is associated with the specified file for this operation"},
    {1156, "An error occurred in sending the command to the application"},
    {1460, "This operation returned because the time-out period expired"},
    {4317, "The operation could not be performed: no ICMP socket is available"},
    {11010, "The request timed out"},
};
}  // namespace

// Finds the code in kTexts by binary search, which only works because the table is sorted
// ascending by code, negative codes first; an entry added out of order can make a listed code come
// back empty.
std::string SystemMessageText(int code)
{
    // lower_bound gives the first entry whose code is not below the one sought: for 6 that is the
    // entry for 8, for 5 the entry for 5 itself.
    auto it = std::lower_bound(std::begin(kTexts), std::end(kTexts), code,
                               [](const auto& entry, int c) { return entry.first < c; });
    // Landing past the end (any code above 11010) or on a larger code (6 lands on 8) means the
    // table has no text for it, so the result is empty.
    if (it == std::end(kTexts) || it->first != code)
        return {};
    // The table's static text is copied into the returned string.
    return it->second;
}
