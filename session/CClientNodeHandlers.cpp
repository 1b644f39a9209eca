#include "session/CClientNode.h"

// The handlers of the pushed commands take effect as the features they serve arrive; until then a dispatched
// command has no effect and no answer.

void CClientNode::OnStatusUpdate(const Incoming&) {}

void CClientNode::OnBulkCommand(const Incoming&) {}

void CClientNode::OnConnectionUnreliable(const Incoming&) {}

void CClientNode::OnPush(const Incoming&) {}

void CClientNode::OnRollback(const Incoming&) {}

void CClientNode::OnLocationUpdate(const Incoming&) {}

void CClientNode::OnRemoveContactAuth(const Incoming&) {}

void CClientNode::OnEditBuddyList(const Incoming&) {}

void CClientNode::OnEditList(const Incoming&) {}

void CClientNode::OnEditMutedList(const Incoming&) {}

void CClientNode::OnAddContact(const Incoming&) {}

void CClientNode::OnRemoveContact(const Incoming&) {}

void CClientNode::OnBlockContact(const Incoming&) {}

void CClientNode::OnUnblockContact(const Incoming&) {}

void CClientNode::OnTextMessage(const Incoming&, bool) {}

void CClientNode::OnAlert(const Incoming&, bool) {}

void CClientNode::OnImage(const Incoming&) {}

void CClientNode::OnSendLocation(const Incoming&) {}

void CClientNode::OnReceipt(const Incoming&) {}

void CClientNode::OnEmergency(const Incoming&, bool) {}
