#include "platform/ui/SystemMetrics.h"

#include <map>

namespace plat {
namespace {

const std::map<int, int> kMetrics = {
    {SM_CXSCREEN, 1920},  {SM_CYSCREEN, 1080}, {SM_CXVSCROLL, 17},      {SM_CYHSCROLL, 17},      {SM_CYCAPTION, 23},
    {SM_CXBORDER, 1},     {SM_CYBORDER, 1},    {SM_CXDLGFRAME, 3},      {SM_CYDLGFRAME, 3},      {SM_CXICON, 32},
    {SM_CYICON, 32},      {SM_CYMENU, 20},     {SM_CXFULLSCREEN, 1920}, {SM_CYFULLSCREEN, 1057}, {SM_CXMIN, 136},
    {SM_CYMIN, 39},       {SM_CXFRAME, 4},     {SM_CYFRAME, 4},         {SM_CXDOUBLECLK, 4},     {SM_CYDOUBLECLK, 4},
    {SM_CXEDGE, 2},       {SM_CYEDGE, 2},      {SM_CXSMICON, 16},       {SM_CYSMICON, 16},       {SM_CXMINIMIZED, 160},
    {SM_CYMINIMIZED, 28}, {SM_CMONITORS, 1},
};

}  // namespace

int GetSystemMetrics(int index) {
    auto it = kMetrics.find(index);
    return it == kMetrics.end() ? 0 : it->second;
}

UINT GetDoubleClickTime() {
    return 500;
}

RECT WorkArea() {
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace plat
