/*
 * Creates and destroys property sheet pages and starts a sheet from its header. A page is a heap
 * object holding its own copies of the template and texts, and its address serves as the handle.
 * PropertySheet gathers the pages and options into a shared state, which it passes to the sheet's
 * dialog procedure as the creation parameter.
 */
#include "platform/toolkit/sheet/PropertySheet.h"

#include <memory>
#include <optional>

#include "platform/kernel/Thread.h"
#include "platform/toolkit/sheet/SheetLayout.h"
#include "platform/toolkit/sheet/SheetProcedure.h"
#include "platform/toolkit/sheet/SheetState.h"

namespace plat {
namespace {

std::wstring TextOf(const wchar_t* text) {
    return text ? text : L"";
}

}  // namespace

HPROPSHEETPAGE CreatePropertySheetPage(const PROPSHEETPAGE* page) {
    if (!page || !page->pfnDlgProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::optional<DialogTemplate> dialog;
    if (page->dwFlags & PSP_DLGINDIRECT) {
        if (page->pResource) {
            dialog = *page->pResource;
        }
    } else {
        dialog = LoadDialogTemplate(page->templateId);
    }
    if (!dialog) {
        // Only the in-memory case sets an error here, so that the one left by loading the resource
        // is not overwritten.
        if (page->dwFlags & PSP_DLGINDIRECT) {
            SetLastError(ERROR_INVALID_PARAMETER);
        }
        return nullptr;  // a missing or malformed resource has said why
    }
    auto object = std::make_unique<PropSheetPageObject>();
    object->description = *page;
    object->dialog = std::move(*dialog);
    object->title = TextOf(page->pszTitle);
    object->headerTitle = TextOf(page->pszHeaderTitle);
    object->headerSubTitle = TextOf(page->pszHeaderSubTitle);
    // The copied description still points at the caller's template and strings. It is redirected
    // to the object's own copies, so the caller may free its data after this call; the callback
    // below already sees the redirected pointers.
    object->description.pResource = &object->dialog;
    object->description.pszTitle = object->title.c_str();
    object->description.pszHeaderTitle = object->headerTitle.c_str();
    object->description.pszHeaderSubTitle = object->headerSubTitle.c_str();
    if ((page->dwFlags & PSP_USECALLBACK) && page->pfnCallback) {
        page->pfnCallback(nullptr, PSPCB_ADDREF, &object->description);
    }
    // Gives up ownership: the raw handle must later be released through DestroyPropertySheetPage
    // or by a sheet.
    return object.release();
}

bool DestroyPropertySheetPage(HPROPSHEETPAGE page) {
    if (!page) {
        return false;
    }
    // Takes ownership first, so the object is still alive during the release callback and is
    // deleted on return.
    const std::unique_ptr<PropSheetPageObject> object(page);
    PROPSHEETPAGE& description = object->description;
    if ((description.dwFlags & PSP_USECALLBACK) && description.pfnCallback) {
        description.pfnCallback(nullptr, PSPCB_RELEASE, &description);
    }
    return true;
}

INT_PTR PropertySheet(const PROPSHEETHEADER* header) {
    if (!header) {
        return -1;
    }
    // The sheet takes its pages whatever happens next.
    auto state = std::make_shared<detail::SheetState>();
    for (UINT i = 0; i < header->nPages; ++i) {
        // Null entries are skipped; the sheet fails only when no page remains.
        if (header->phpage && header->phpage[i]) {
            state->pages.push_back({header->phpage[i]});
        }
    }
    if (state->pages.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    state->flags = header->dwFlags;
    state->caption = TextOf(header->pszCaption);
    state->callback = (header->dwFlags & PSH_USECALLBACK) ? header->pfnCallback : nullptr;
    state->headerBitmap = (header->dwFlags & PSH_USEHBMHEADER) ? header->hbmHeader : nullptr;
    // A start index out of range falls back to the first page: with 3 pages, 5 becomes 0.
    state->start = header->nStartPage < state->pages.size() ? static_cast<int>(header->nStartPage) : 0;
    const DialogTemplate dialog = detail::SheetTemplate(*state);
    // Points at the local shared_ptr itself, so it is valid only until this function returns. A
    // modeless sheet outlives that, so its procedure must copy the shared_ptr while the dialog is
    // being created.
    const auto init = reinterpret_cast<LPARAM>(&state);
    if (header->dwFlags & PSH_MODELESS) {
        return reinterpret_cast<INT_PTR>(
            CreateDialogIndirectParam(dialog, header->hwndParent, &detail::SheetProcedure, init));
    }
    return DialogBoxIndirectParam(dialog, header->hwndParent, &detail::SheetProcedure, init);
}

}  // namespace plat
