#include "session/CClientNode.h"

// The handlers of the pushed commands take effect as the features they serve arrive; until then a dispatched
// command has no effect and no answer.

void CClientNode::OnTextMessage(const Incoming&, bool) {}

void CClientNode::OnAlert(const Incoming&, bool) {}

void CClientNode::OnImage(const Incoming&) {}

void CClientNode::OnSendLocation(const Incoming&) {}

void CClientNode::OnReceipt(const Incoming&) {}

void CClientNode::OnEmergency(const Incoming&, bool) {}
