#pragma once

class CBasePage;
class IPageOwner;

// Gives a freshly constructed page its window, a child of the owner's frame
// made small and visible, and pushes it; the push sizes it. The stack owns
// the page from then on; a page whose window cannot be made is deleted.
bool CreateAndPushPage(IPageOwner* owner, CBasePage* page);
